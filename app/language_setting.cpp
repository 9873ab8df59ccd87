#include "app/language_setting.h"

#include <QSettings>

namespace {
constexpr const char* kKey = "language";

// The user's own file (on Linux ~/.config/VK6Update/vk6update.ini), beside nothing of the system's.
QSettings UserSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VK6Update"),
                     QStringLiteral("vk6update"));
}
}  // namespace

QString RememberedLanguage() {
    return UserSettings().value(QString::fromLatin1(kKey)).toString();
}

void RememberLanguage(Language language) {
    QSettings settings = UserSettings();
    settings.setValue(QString::fromLatin1(kKey), LanguageCode(language));
    settings.sync();
}
