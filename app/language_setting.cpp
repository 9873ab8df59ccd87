/*
 * Stores the chosen window language under one key in the user's settings; with nothing stored,
 * reading gives an empty string.
 */
#include "app/language_setting.h"

#include "app/user_settings.h"

namespace {
constexpr const char* kLanguageKey = "language";

}  // namespace

QString RememberedLanguage() {
    return UserSettings().value(QString::fromLatin1(kLanguageKey)).toString();
}

void RememberLanguage(Language language) {
    QSettings settings = UserSettings();
    settings.setValue(QString::fromLatin1(kLanguageKey), LanguageCode(language));
    // Writes the choice out now rather than at a later point.
    settings.sync();
}
