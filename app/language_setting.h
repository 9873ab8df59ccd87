// The window's language choice, remembered for the next start (the language menu writes it).
#pragma once

#include <QString>

#include "services/language.h"

// The remembered choice as stored ("ja" or "en"); empty when none was made.
QString RememberedLanguage();
void RememberLanguage(Language language);
