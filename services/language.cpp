/*
 * Settles the tool's language from up to three texts and swaps Qt translators to match.
 * PickLanguage yields a language, or Japanese with an error text; InstallToolTranslations acts on
 * such a language. Both it and RemoveToolTranslations work on one shared list of the translators
 * now in use.
 */
#include "services/language.h"

#include <QCoreApplication>
#include <QTranslator>
#include <memory>
#include <vector>

namespace {

// One file per part of the tool: the writer library with the command-line tool, and the window.
constexpr const char* kEnglishFiles[] = {kWriterEnglishFile, ":/vk6/i18n/window_en.qm"};

// Owns the translators, since installTranslator() does not take ownership: each must live here for
// as long as the application uses it.
std::vector<std::unique_ptr<QTranslator>>& Installed() {
    static std::vector<std::unique_ptr<QTranslator>> installed;
    return installed;
}

}  // namespace

std::optional<Language> LanguageFromCode(const QString& code) {
    const QString c = code.trimmed().toLower();
    if (c == QLatin1String("ja")) return Language::Japanese;
    if (c == QLatin1String("en")) return Language::English;
    return std::nullopt;
}

QString LanguageCode(Language language) {
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("ja");
}

LanguagePick PickLanguage(const QString& option, const QString& environment, const QString& remembered) {
    const struct {
        const QString& value;
        QString source;
    } sources[] = {{option, QStringLiteral("--lang")},
                   {environment, QString::fromLatin1(kLanguageVar)},
                   {remembered, QStringLiteral("the saved language setting")}};
    for (const auto& source : sources) {
        if (source.value.isEmpty()) continue;
        // The first text that is not empty decides, even if unknown: option "fr" with environment
        // "en" gives Japanese and an error, not English.
        if (const auto language = LanguageFromCode(source.value)) return {*language, {}};
        return {Language::Japanese,
                QStringLiteral("%1: unknown language '%2' (ja or en)").arg(source.source, source.value)};
    }
    return {};
}

bool InstallToolTranslations(QCoreApplication& app, Language language) {
    // Comes before the Japanese return, so that choosing Japanese drops the English and a repeated
    // call does not stack translators.
    RemoveToolTranslations();
    if (language == Language::Japanese) return true;
    bool all = true;
    for (const char* file : kEnglishFiles) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(QString::fromLatin1(file)) || !app.installTranslator(translator.get())) {
            // The failed translator is destroyed here, but the other file is still tried: false
            // can mean partly English.
            all = false;
            continue;
        }
        Installed().push_back(std::move(translator));
    }
    return all;
}

void RemoveToolTranslations() {
    for (const auto& translator : Installed()) QCoreApplication::removeTranslator(translator.get());
    Installed().clear();
}
