// The user's own settings file of the window (on Linux ~/.config/VK6Update/vk6update.ini): the language,
// the production-line switches and the last port the R/W answered on.
#pragma once

#include <QSettings>

QSettings UserSettings();
