// The window's production-line switches (skip a current module, pick the bit rate, keep an audit
// trail), remembered for the next start beside the language choice.
#pragma once

#include "writer/writer_settings.h"

// Puts the remembered switches into `main`; what was never stored keeps its value there.
void LoadLineSettings(MainWindowSettings& main);
void RememberLineSettings(const MainWindowSettings& main);
