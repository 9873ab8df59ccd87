// The window's language choice: the file menu's items remember it for the next start, and the
// command line names it.
#include <QAction>
#include <QSettings>
#include <QTemporaryDir>

#include "app/language_setting.h"
#include "app/window_options.h"
#include "tests/app/main_window_fixture.h"

namespace {

// One row of the test: the menu item to trigger, its sibling that starts checked, the language
// shown before, and what must be stored and announced afterwards.
struct MenuChoice {
    const char* name;
    const char* item;
    const char* other;
    Language shownBefore;
    const char* stored;
    const char* noticeLine;  // the line in the chosen language; the notice is in both
};

// Found by argument-dependent lookup, so a failing case is reported by its name instead of a dump
// of the struct's bytes.
void PrintTo(const MenuChoice& c, std::ostream* os) {
    *os << c.name;
}

// The user's settings file goes to a directory of the test's own.
class LanguageMenuTest : public MainWindowTest, public ::testing::WithParamInterface<MenuChoice> {
  protected:
    // The base class has already built the form when this body runs, and settingsDir_ is
    // initialised before the body, so its path is valid here. setPath is process-wide and affects
    // QSettings objects created afterwards.
    LanguageMenuTest() {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
    }

  private:
    QTemporaryDir settingsDir_;
};

TEST_P(LanguageMenuTest, ChoosingALanguageRemembersItMovesTheCheckAndSaysWhenItApplies) {
    const MenuChoice& c = GetParam();
    form.SetLanguage(c.shownBefore);
    QAction* chosen = form.action(QString::fromLatin1(c.item));
    QAction* other = form.action(QString::fromLatin1(c.other));
    ASSERT_NE(chosen, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_FALSE(chosen->isChecked());
    ASSERT_TRUE(other->isChecked());
    // The directory is new for each case, so nothing is stored yet. This shows that setting the
    // shown language does not by itself store a choice.
    EXPECT_EQ(RememberedLanguage(), QString());

    // trigger() runs the same handlers as a click on the item, so no menu has to be opened.
    chosen->trigger();

    EXPECT_EQ(RememberedLanguage(), QString::fromLatin1(c.stored));
    EXPECT_TRUE(chosen->isChecked());
    EXPECT_FALSE(other->isChecked());
    ASSERT_EQ(messages.size(), 1u);
    const QStringList notice = messages[0].text.split(QLatin1Char('\n'));
    // The size is asserted before notice[1] is read; a one-line notice would otherwise index past
    // the end.
    ASSERT_EQ(notice.size(), 2);
    EXPECT_EQ(notice[1], QString::fromUtf8(c.noticeLine));
    EXPECT_EQ(messages[0].icon, QMessageBox::NoIcon);
}

INSTANTIATE_TEST_SUITE_P(
    Window, LanguageMenuTest,
    ::testing::Values(MenuChoice{"English", "MnLangEn", "MnLangJa", Language::Japanese, "en",
                                 "The window will be in English from the next start."},
                      MenuChoice{"Japanese", "MnLangJa", "MnLangEn", Language::English, "ja",
                                 "The window will be in Japanese from the next start."}),
    [](const auto& info) { return std::string(info.param.name); });

// A mistake leaves the language empty and a valid line leaves the error empty, so both fields are
// compared for every row. A default QString equals an empty one, so {} covers both.
struct OptionsCase {
    QStringList args;
    QString language;
    QString error;
};

TEST(WindowOptions, LanguageAndItsMistakes) {
    const OptionsCase cases[] = {
        {{}, {}, {}},
        {{"--lang", "en"}, "en", {}},
        {{"--lang=en"}, "en", {}},
        {{"--lang", "ja"}, "ja", {}},
        {{"--lang"}, {}, "--lang: give ja or en"},
        {{"--lang", "fr"}, {}, "--lang: 'fr' is not ja or en"},
        {{"--lang="}, {}, "--lang: '' is not ja or en"},
        {{"--language", "en"}, {}, "unknown argument '--language'"},
        {{"en"}, {}, "unknown argument 'en'"},
    };
    for (const OptionsCase& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const WindowOptions options = ParseWindowOptions(c.args);
        EXPECT_EQ(options.language, c.language);
        EXPECT_EQ(options.error, c.error);
        EXPECT_FALSE(options.help || options.version);
    }
}

}  // namespace
