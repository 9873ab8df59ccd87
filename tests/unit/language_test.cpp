// Which language the tool speaks: the option, then the environment, then the remembered choice; Japanese
// when none is given; an unknown value is an error that names where it came from.
#include "services/language.h"

#include <gtest/gtest.h>

namespace {

TEST(PickLanguage, TheFirstGivenWinsAndAnUnknownValueIsNamed) {
    const struct {
        const char* option;
        const char* environment;
        const char* remembered;
        Language language;
        const char* error;  // a part of the error text; empty: no error
    } cases[] = {
        {"", "", "", Language::Japanese, ""},
        {"en", "", "", Language::English, ""},
        {"", "en", "", Language::English, ""},
        {"", "", "en", Language::English, ""},
        {"ja", "en", "en", Language::Japanese, ""},
        {"", "ja", "en", Language::Japanese, ""},
        {"en", "ja", "ja", Language::English, ""},
        {" En ", "", "", Language::English, ""},
        // A value that is not used is not judged.
        {"en", "xx", "", Language::English, ""},
        {"xx", "", "", Language::Japanese, "--lang: unknown language 'xx'"},
        {"", "fr", "en", Language::Japanese, "VK6_LANG: unknown language 'fr'"},
        {"", "", "english", Language::Japanese, "unknown language 'english'"},
        {"jp", "en", "", Language::Japanese, "--lang: unknown language 'jp'"},
    };
    for (const auto& c : cases) {
        const LanguagePick pick = PickLanguage(QString::fromUtf8(c.option), QString::fromUtf8(c.environment),
                                               QString::fromUtf8(c.remembered));
        const QString context = QStringLiteral("'%1' '%2' '%3'").arg(c.option, c.environment, c.remembered);
        EXPECT_EQ(pick.language, c.language) << context.toStdString();
        if (*c.error)
            EXPECT_TRUE(pick.error.contains(QString::fromUtf8(c.error))) << pick.error.toStdString();
        else
            EXPECT_TRUE(pick.error.isEmpty()) << context.toStdString() << ": " << pick.error.toStdString();
    }
}

TEST(PickLanguage, CodesReadBackAsTheirLanguage) {
    for (const Language language : {Language::Japanese, Language::English})
        EXPECT_EQ(LanguageFromCode(LanguageCode(language)), language);
    EXPECT_EQ(LanguageFromCode(QString()), std::nullopt);
}

}  // namespace
