// The language of the tool's texts. The source texts are Japanese and stay the default whatever the
// system's locale; English is chosen explicitly (--lang, VK6_LANG, or the window's remembered choice).
#pragma once

#include <QString>
#include <optional>

class QCoreApplication;

enum class Language { Japanese, English };

inline constexpr const char* kLanguageVar = "VK6_LANG";

// The English of the writer library and the command-line tool, embedded by every program.
inline constexpr const char* kWriterEnglishFile = ":/vk6/i18n/writer_en.qm";

// "ja" or "en", case and surrounding blanks ignored.
std::optional<Language> LanguageFromCode(const QString& code);
QString LanguageCode(Language language);

struct LanguagePick {
    Language language = Language::Japanese;
    QString error;  // an unknown value, named with where it came from; the language is then Japanese
};

// The first one given wins: the --lang value, then VK6_LANG, then the remembered choice. An empty text
// means not given.
LanguagePick PickLanguage(const QString& option, const QString& environment, const QString& remembered = {});

// Installs the tool's own translations for `language` (embedded as resources by the programs). Japanese
// needs none. Returns false when an English translation is missing from the program.
bool InstallToolTranslations(QCoreApplication& app, Language language);
// Removes what InstallToolTranslations installed: back to the Japanese source texts (tests switch back).
void RemoveToolTranslations();
