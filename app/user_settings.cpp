/*
 * Each call builds a new QSettings object on the same per-user INI file.
 */
#include "app/user_settings.h"

QSettings UserSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VK6Update"),
                     QStringLiteral("vk6update"));
}
