// The option table against what the user reads: every option is in the manual of a command it is for, in
// the list its row names, and the lists keep their columns.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "cli/command_table.h"
#include "cli/help_text.h"
#include "cli/option_table.h"

namespace {

// The option's name as a word of the text, not the start of a longer name (--bitrate in --bitrate-list).
QRegularExpression NameIn(const char* name, const QString& before = QString()) {
    return QRegularExpression(before + QStringLiteral("(?<![-\\w])") +
                                  QRegularExpression::escape(QString::fromLatin1(name)) +
                                  QStringLiteral("(?![-\\w])"),
                              QRegularExpression::MultilineOption);
}

QString Between(const QString& page, const QString& from, const QString& to) {
    return page.section(from, 1).section(to, 0, 0);
}

// An option the manual leaves out is one no user finds.
TEST(CliOptionTable, EveryOptionIsInTheManualOfACommandItIsFor) {
    for (const OptionRow& row : OptionRows()) {
        bool named = false;
        for (const CommandRow& command : CommandRows())
            if (row.commands & CommandBit(command.command))
                named = named || HelpText(command.command).contains(NameIn(row.name));
        EXPECT_TRUE(named) << row.name;
    }
}

// A listed option starts its line of the list, or follows the option whose line it shares.
TEST(CliOptionTable, EachListedOptionIsInItsList) {
    const QString common = Between(HelpText(Command::Scan), QStringLiteral("\nCOMMON OPTIONS\n"),
                                   QStringLiteral("\nEXIT STATUS\n"));
    const QString update = Between(UpdatePage(), QStringLiteral("\nOPTIONS\n"), QStringLiteral("\nJSON\n"));
    ASSERT_FALSE(common.isEmpty());
    ASSERT_FALSE(update.isEmpty());
    const QString lineStart = QStringLiteral("^    ([-\\w]+( \\S+)?, )*");
    for (const OptionRow& row : OptionRows()) {
        if (row.manual.list == OptionList::None) continue;
        const QString& list = row.manual.list == OptionList::Common ? common : update;
        const QString& other = row.manual.list == OptionList::Common ? update : common;
        EXPECT_TRUE(list.contains(NameIn(row.name, lineStart))) << row.name;
        EXPECT_FALSE(other.contains(NameIn(row.name, lineStart))) << row.name;
    }
}

// The description starts at its column; a name the column cannot hold stands on a line of its own.
TEST(CliOptionTable, TheListsKeepTheirColumns) {
    const QString common = HelpText(Command::Ports);
    const QString update = UpdatePage();
    const struct {
        const char* name;
        const QString& page;
        const char* lines;
    } cases[] = {
        {"ShortName", common, "\n    --speed BPS      speed of the R/W's own commands (default 19200)\n"},
        {"NameOneShortOfTheColumn", common,
         "\n    --bitrate-list L with --bitrate auto: the rates to try, e.g. 1000000,500000 (default\n"
         "                     1000000,500000,250000,115200; tried fastest first)\n"},
        {"SharedLine", common,
         "\n    --ratio1 N, --ratio2 N\n"
         "                     clock multiplication ratios"},
        {"SharedFlags", common,
         "\n    --tx-log, --rx-log\n"
         "                     hex dumps of what is sent / received (shown with --debug)\n"},
        {"UpdateColumn", update,
         "\n    --skip-if-current  before erasing, ask the module for the checksum the verify step compares; "
         "when it\n"
         "                       and the user-area sum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.page.contains(QString::fromUtf8(c.lines))) << c.page.toStdString();
    }
}

}  // namespace
