// The window's production-line switches (skip a current module, pick or fix the bit rate, keep an audit
// trail), remembered for the next start beside the language choice.
#pragma once

#include "writer/writer_settings.h"

// Puts the remembered switches into `settings`; what was never stored (or no longer fits a boot frame)
// keeps its value there.
void LoadLineSettings(WriterSettings& settings);
void RememberLineSettings(const WriterSettings& settings);
