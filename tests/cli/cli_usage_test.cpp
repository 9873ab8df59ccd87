// The command line: what is refused with exit status 2 before any port is touched, the manual pages and
// the version.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "cli/command_table.h"
#include "cli/help_text.h"
#include "cli/options.h"
#include "generated/vk6_version.h"
#include "tests/cli/cli_rig.h"
#include "tests/support/child_environment.h"

using namespace clitest;

namespace {

// What the parser refuses: main ends such a line with exit status 2 and the text on stderr before any port
// opens (CliUsageError and CliUsage.ARefusedLineGivesTheParsersWordsOnStderr prove the way there).
TEST(CliCommandLine, RefusedLines) {
    const struct {
        const char* name;
        QStringList args;
        const char* mentioned;  // the error names this
    } cases[] = {
        {"UnknownCommand", {"flash"}, "flash"},
        {"HelpForAnUnknownCommand", {"help", "flash"}, "help: unknown command 'flash'"},
        {"MissingValue", {"update", "--port"}, "--port"},
        {"PortWithoutNumber", {"update", "--port", "COMX"}, "COMX"},
        {"PortOutOfRange", {"update", "--port", "COM256"}, "COM256"},
        {"NoSuchDevice", {"update", "--port", "/dev/no-such-tty"}, "/dev/no-such-tty"},
        {"SpeedNotANumber", {"rom-version", "--port", "COM5", "--speed", "fast"}, "--speed"},
        {"UnknownCpu", {"update", "--cpu", "RX999"}, "RX999"},
        {"UnknownRomSize", {"update", "--rom-size", "300K"}, "300K"},
        {"RatioOutOfRange", {"update", "--ratio1", "0"}, "--ratio1"},
        {"BitRateOutOfRange", {"update", "--bitrate", "99"}, "--bitrate"},
        // Values the boot frame cannot carry are named with their range, never cut down to fit.
        {"FrequencyAboveTheFrame",
         {"update", "--freq", "655.36"},
         "--freq: input frequency 655.36 MHz does not fit the boot-mode frame: allowed 0.00 to 655.35 MHz"},
        {"BitRateAboveTheFrame",
         {"update", "--bitrate", "6553600"},
         "--bitrate: new bit rate 6553600 bit/s does not fit the boot-mode frame"},
        {"RatioAboveAByte", {"update", "--ratio2", "256"}, "--ratio2: multiplication ratio 2 256"},
        {"FlagWithValue", {"update", "--debug=1"}, "--debug"},
        // A second value of a one-value option would silently win over the first.
        {"ImageTwice", {"update", "--image", "a.hex", "--image", "b.mot"}, "--image given twice"},
        {"RomSizeTwice", {"update", "--rom-size", "256K", "--rom-size=512K"}, "--rom-size given twice"},
        {"CpuTwice", {"update", "--cpu", "RX231", "--cpu", "RX630"}, "--cpu given twice"},
        {"SpeedTwice", {"scan", "--speed", "19200", "--speed", "38400"}, "--speed given twice"},
        {"BitRateTwice", {"update", "--bitrate", "115200", "--bitrate", "500000"}, "--bitrate"},
        {"ImageWithoutFile", {"image"}, "FILE"},
        // An unset shell variable must not fall back to the embedded image.
        {"EmptyImage", {"update", "--port", "COM5", "--image", ""}, "--image: give a FILE (it is empty)"},
        {"EmptyImageWithEquals", {"station", "--port", "COM5", "--image="}, "--image: give a FILE"},
        {"EmptyImageFile", {"image", ""}, "image: give one FILE"},
        {"EmptyBackupFile", {"eeprom", "restore-from", "", "--port", "COM5"}, "give one backup FILE"},
        {"UnknownBootItem", {"boot", "--port", "COM5", "erase-everything"}, "erase-everything"},
        {"RomVersionWithoutPort", {"rom-version"}, "--port"},
        {"UnknownEepromAction", {"eeprom", "--port", "COM5", "wipe"}, "wipe"},
        {"RestoreFromWithoutFile", {"eeprom", "restore-from", "--port", "COM5"}, "FILE"},
        {"RewriteWithoutPort", {"update", "--rewrite"}, "--rewrite: give the port with --port"},
        {"ExtraArgument", {"scan", "now"}, "now"},
        // Each option the table keeps to some commands, refused on another.
        {"RewriteElsewhere", {"scan", "--rewrite"}, "--rewrite: only for update"},
        {"ImageElsewhere",
         {"rom-version", "--port", "COM5", "--image", "a.hex"},
         "--image: only for update and station"},
        {"LogFileElsewhere",
         {"scan", "--log-file", "trail.jsonl"},
         "--log-file: only for update and station"},
        {"ReadbackElsewhere",
         {"boot", "status", "--port", "COM5", "--verify", "readback"},
         "--verify: only for update and station"},
        {"ProveLinkElsewhere", {"scan", "--prove-link"}, "--prove-link: only for update and station"},
        {"EnterBootElsewhere", {"update", "--port", "COM5", "--enter-boot"}, "--enter-boot: only for boot"},
        // The station waits on the ports it is given, and only for modules that answer the probe.
        {"StationWithoutPort", {"station"}, "station: give each port"},
        {"StationRewrite", {"station", "--port", "COM5", "--rewrite"}, "--rewrite: not for station"},
        {"UnknownLanguage", {"update", "--port", "COM5", "--lang", "xx"}, "--lang: 'xx'"},
        // Anything but a plain decimal: no nan, inf or exponent, no third decimal that would be cut off.
        {"FreqNotANumber", {"update", "--freq", "nan"}, "--freq"},
        {"FreqInfinite", {"update", "--freq", "inf"}, "--freq"},
        {"FreqWithExponent", {"update", "--freq", "1e-9"}, "--freq"},
        {"FreqTooFine", {"update", "--freq", "13.567"}, "--freq"},
        {"FreqZero", {"update", "--freq=0.00"}, "--freq"},
        {"SpeedWithBlank", {"rom-version", "--port", "COM5", "--speed", " 19200"}, "--speed"},
        {"ResetWaitWithBlank", {"update", "--reset-wait", "50 "}, "--reset-wait"},
        {"PortWithBlank", {"update", "--port", "COM 5"}, "COM 5"},
        {"PortIsARegularFile", {"update", "--port", VK6CLI_EXECUTABLE}, "is a regular file"},
        {"PortIsADirectory", {"scan", "--port", "/tmp"}, "is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ParseResult parsed = ParseCommandLine(c.args);
        EXPECT_FALSE(parsed.options);
        EXPECT_TRUE(parsed.error.contains(QString::fromUtf8(c.mentioned))) << parsed.error.toStdString();
        EXPECT_EQ(ControlCharacters(parsed.error.toUtf8()), QString());
    }
}

// An option that changes nothing the command could not do is kept: a script may give every command the same
// options.
TEST(CliCommandLine, OptionsAtTheirDefaultAreKeptEverywhere) {
    const QStringList lines[] = {
        {"scan", "--verify", "checksum"},
        {"rom-version", "--port", "COM5", "--bitrate", "115200"},
    };
    for (const QStringList& args : lines) {
        const ParseResult parsed = ParseCommandLine(args);
        EXPECT_TRUE(parsed.options) << args.join(' ').toStdString() << ": " << parsed.error.toStdString();
    }
}

// Runs vk6update-cli through a CliRig and checks its exit status, stdout and stderr for command
// lines that end without work on a module. A table of refused command lines feeds one
// parameterised test, which keeps a simulated module running and asks it afterwards how many
// frames it saw. The CliUsage tests loop over small tables of their own: JSON output, a stdout
// that cannot be written, the manual pages and the version. The help tests also compare what the
// tool prints with HelpText and CommandRows called directly in the test, so the pages and the
// command table are held together.
struct UsageCase {
    // GoogleTest finds this by argument-dependent lookup and prints the case name in its messages;
    // without it a failing case would be shown as raw bytes.
    friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters and digits, as GoogleTest requires of parameter names.
    const char* name;
    QStringList args;
    // NAME=value entries handed to the run in addition to the arguments; empty for the cases that
    // test the command line alone.
    QStringList environment;
    const char* mentioned;  // stderr names this
};

// What main refuses after the parser (files, the environment, the ports together), and a few of the
// parser's refusals: exit status 2, the reason on stderr, nothing on stdout and not a frame to the module.
class CliUsageError : public ::testing::TestWithParam<UsageCase> {};

// The order matters: the simulated module has to be up before the tool runs, and is stopped only
// after the tool has ended, so that its frame count covers the whole run.
TEST_P(CliUsageError, EndsWithTwoAndSaysWhy) {
    const UsageCase& c = GetParam();
    CliRig rig;
    // A module is there: a refused command line must not reach it.
    SimProcess& sim = rig.AddSim(5);
    // If the module had not started, a count of zero frames further down would prove nothing, so
    // the test stops here.
    ASSERT_TRUE(sim.Started());
    const CliRun run = rig.Run(c.args, c.environment);
    EXPECT_EQ(run.exitCode, 2);
    // A refusal leaves stdout empty and explains itself on stderr alone, so a script that captures
    // stdout never takes an error text for a result.
    EXPECT_TRUE(run.out.isEmpty()) << run.out.constData();
    // Only a fragment has to occur, so the wording around it may change; cases that pin down a
    // longer message put more of it into the table.
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(QString::fromUtf8(c.mentioned))) << run.err.constData();
    EXPECT_EQ(ControlCharacters(run.err), QString());
    // Stop() returns the module's report as JSON. Zero frames shows that the refusal came before
    // anything was sent to it.
    EXPECT_EQ(sim.Stop()[QStringLiteral("frames")].toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, CliUsageError,
    ::testing::Values(
        UsageCase{"NoCommand", {}, {}, "no command"},
        UsageCase{"UnknownOption", {"update", "--fast"}, {}, "--fast"},
        UsageCase{"BootWithoutPort", {"boot", "status"}, {}, "--port"},
        UsageCase{"SamePortTwice", {"update", "--port", "COM5", "--port", "COM5"}, {}, "twice"},
        UsageCase{"UnreadableImage", {"image", "/no/such/file.mot"}, {}, "/no/such/file.mot: No such file"},
        UsageCase{"UnreadableUpdateImage",
                  {"update", "--port", "COM5", "--image", "/no/such/file.mot"},
                  {},
                  "/no/such/file.mot"},
        UsageCase{"RestoreFromMissingFile",
                  {"eeprom", "restore-from", "/no/such/backup.txt", "--port", "COM5"},
                  {},
                  "No such file"},
        UsageCase{"RestoreFromADirectory",
                  {"eeprom", "restore-from", "/tmp", "--port", "COM5"},
                  {},
                  "is a directory"},
        UsageCase{"RestoreFromNoBackup",
                  {"eeprom", "restore-from", VK6CLI_EXECUTABLE, "--port", "COM5"},
                  {},
                  "too large"},
        UsageCase{"StationUnreadableImage",
                  {"station", "--port", "COM5", "--image", "/no/such/file.mot"},
                  {},
                  "/no/such/file.mot"},
        // The language is settled before anything else runs, so a wrong one is refused before the port.
        UsageCase{"UnknownLanguageInTheEnvironment",
                  {"update", "--port", "COM5"},
                  {"VK6_LANG=xx"},
                  "VK6_LANG: unknown language 'xx'"},
        UsageCase{"MalformedKey",
                  {"update", "--port", "COM5"},
                  {"VK6_PROGRAM_MODE_CODE=12"},
                  "VK6_PROGRAM_MODE_CODE"},
        UsageCase{"KeyWithBlank",
                  {"update", "--port", "COM5"},
                  {"VK6_PRIMARY_ID_CODE=VK6M517H 9RWIDC"},
                  "VK6_PRIMARY_ID_CODE"},
        UsageCase{"HexKeyWithBlank",
                  {"update", "--port", "COM5"},
                  {"VK6_DIAGNOSTIC_ID_CODE=A5C3F00F1E2D3C4B5A69788796A5B4C 3"},
                  "VK6_DIAGNOSTIC_ID_CODE"}),
    [](const auto& info) { return info.param.name; });

// The process says exactly what the parser says, after the tool's name, and where to look; stdout stays
// empty.
TEST(CliUsage, ARefusedLineGivesTheParsersWordsOnStderr) {
    const QStringList lines[] = {
        {"update", "--fast"},
        {"--freq", "nan", "scan"},
        {"scan", "--rewrite"},
        {"eeprom", "--port", "COM5", "wipe"},
    };
    CliRig rig;
    for (const QStringList& args : lines) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ParseResult parsed = ParseCommandLine(args);
        ASSERT_FALSE(parsed.options);
        const CliRun run = rig.Run(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.constData();
        EXPECT_EQ(QString::fromUtf8(run.err),
                  QStringLiteral("vk6update-cli: %1\nTry 'vk6update-cli --help'.\n").arg(parsed.error));
    }
}

// --json holds for every way a run ends: one object on stdout, the exit status as without it.
TEST(CliUsage, JsonGivesOneObjectForHelpVersionAndUsageErrors) {
    // The rows put --json before and after the command, because the option has to take effect
    // wherever it stands, even when another argument is refused: in BadValueBeforeTheCommand the
    // bad --freq comes before "scan", yet the object must still name scan.
    const struct {
        const char* name;
        QStringList args;
        int exitCode;
        const char* command;  // nullptr: none could be told
        // The key whose text is checked: "help", "version" or "error", depending on how the run
        // ends.
        const char* field;
        const char* fieldHolds;
    } cases[] = {
        {"Help", {"--json", "--help"}, 0, nullptr, "help", "vk6update-cli [options] COMMAND"},
        {"CommandHelp", {"update", "--help", "--json"}, 0, "update", "help", "vk6update-cli update -"},
        {"HelpCommand", {"--json", "help", "scan"}, 0, "scan", "help", "vk6update-cli scan -"},
        {"Version", {"--version", "--json"}, 0, nullptr, "version", "vk6update-cli "},
        {"BadValue", {"update", "--json", "--cpu", "Z80"}, 2, "update", "error", "Z80"},
        {"BadValueBeforeTheCommand", {"--json", "--freq", "nan", "scan"}, 2, "scan", "error", "--freq"},
        {"UnknownCommand", {"--json", "flash"}, 2, nullptr, "error", "flash"},
    };
    // One rig serves all rows; no module is added, since none of these runs gets as far as a port.
    CliRig rig;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = rig.Run(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Checked before parsing, as the whole of stdout must be a single line. A failure here
        // leaves the test, so the rows after it are not run.
        ASSERT_EQ(run.OutLines().size(), 1) << run.out.toStdString();
        const QJsonObject json = run.Json();
        // The default of -1 matters: with the usual default of 0, a missing exit_code would pass
        // for the rows that expect status 0.
        EXPECT_EQ(json[QStringLiteral("exit_code")].toInt(-1), c.exitCode);
        // When no command could be told, the key must still be there with the value null. A
        // missing key reads as undefined, for which isNull() is false, so leaving it out fails the
        // test.
        if (c.command)
            EXPECT_EQ(json[QStringLiteral("command")].toString(), QLatin1String(c.command));
        else
            EXPECT_TRUE(json[QStringLiteral("command")].isNull());
        EXPECT_TRUE(json[QLatin1String(c.field)].toString().contains(QLatin1String(c.fieldHolds)))
            << run.out.toStdString();
    }
}

// stdout that cannot be written: exit status 1 and a line on stderr, never a silent 0.
TEST(CliUsage, ALostStdoutEndsWithOne) {
    const struct {
        const char* name;
        // Shell text pasted into the script as it stands: ">/dev/full" makes writes fail as on a
        // full disk, ">&-" starts the tool with stdout closed.
        const char* redirect;
        QStringList args;
    } cases[] = {
        {"PortsToAFullDisk", ">/dev/full", {"ports"}},
        {"JsonToAFullDisk", ">/dev/full", {"ports", "--json"}},
        {"VersionToAFullDisk", ">/dev/full", {"--version"}},
        {"PortsToAClosedStdout", ">&-", {"ports"}},
        {"HelpToAClosedStdout", ">&-", {"--help", "--json"}},
    };
    CliRig rig;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess shell;
        // The tool is started here without rig.Run, so the child environment has to be set up by
        // hand, with the rig's own port directory.
        shell.setProcessEnvironment(CleanChildEnvironment(rig.ComDir()));
        // A shell is needed for the redirections. After -c and the script, bash takes the next
        // argument as $0 and the rest as $@, so for the first row it runs the tool with "ports"
        // and stdout on /dev/full. The quotes keep each argument whole, and bash ends with the
        // tool's own status.
        shell.start(QStringLiteral("/bin/bash"),
                    QStringList{QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\" %1").arg(c.redirect),
                                QStringLiteral(VK6CLI_EXECUTABLE)} +
                        c.args);
        // False if bash did not start or took longer than 30 seconds; exitCode() means something
        // only after a finished run.
        ASSERT_TRUE(shell.waitForFinished(30000));
        EXPECT_EQ(shell.exitCode(), 1);
        const QByteArray err = shell.readAllStandardError();
        EXPECT_TRUE(err.contains("stdout cannot be written")) << err.toStdString();
        // Other lines may come before the object on stderr, so the last one is parsed. Trimming
        // comes first, because a final newline would otherwise make the last piece empty.
        if (c.args.contains(QStringLiteral("--json"))) {
            // The object that went to stderr instead carries the status the process ends with.
            const QJsonObject json = QJsonDocument::fromJson(err.trimmed().split('\n').last()).object();
            EXPECT_EQ(json[QStringLiteral("exit_code")].toInt(), 1) << err.toStdString();
        }
    }
}

// Every row of the command table: both ways to ask for its page print that page exactly, and the tool's
// page lists it. The names are what scripts type: none may go missing from the table.
TEST(CliUsage, EveryCommandHasAManualPage) {
    CliRig rig;
    QStringList names;
    QStringList pages;
    // Fetched once before the loop, as each row looks for its own line in the same page.
    const QString toolPage = QString::fromUtf8(rig.Run({"--help"}).out);
    for (const CommandRow& row : CommandRows()) {
        const QString name = QString::fromLatin1(row.name);
        names.append(name);
        // Built inside the test process from the same row, then compared in full with what the
        // tool prints for both forms of the request.
        const QString page = HelpText(row.command);
        EXPECT_TRUE(
            page.startsWith(QStringLiteral("NAME\n    vk6update-cli ") + name + QStringLiteral(" - ")))
            << row.name;
        EXPECT_TRUE(page.contains(QStringLiteral("\nEXIT STATUS\n"))) << row.name;
        for (const QStringList& args : {QStringList{name, "--help"}, QStringList{"help", name}}) {
            const CliRun run = rig.Run(args);
            EXPECT_EQ(run.exitCode, 0) << row.name;
            EXPECT_EQ(QString::fromUtf8(run.out), page) << row.name;
        }
        // The usage, then what it does at column 19.
        const QString listed = QStringLiteral("\n    ") +
                               QString::fromLatin1(row.synopsis).leftJustified(15) +
                               QString::fromLatin1(row.summary) + QLatin1Char('\n');
        // Four blanks and a synopsis padded to 15 characters put the summary at column 19, counted
        // from zero; a synopsis of 4 characters gets 11 blanks. The newlines at both ends make
        // this a match of the whole line. leftJustified does not shorten a longer synopsis, so its
        // summary would follow with no gap.
        EXPECT_TRUE(toolPage.contains(listed)) << row.name;
        // Looking the name up must lead back to the same row's command.
        EXPECT_EQ(CommandByName(name), row.command);
        pages.append(page);
    }
    // The order is compared too, so adding, renaming or moving a row in the table means changing
    // this list as well.
    EXPECT_EQ(names,
              (QStringList{"ports", "scan", "update", "station", "image", "rom-version", "boot", "eeprom"}));
    // Two commands sharing one page would shrink the list here and make the counts differ.
    pages.removeDuplicates();
    EXPECT_EQ(pages.size(), names.size()) << "one page per command";
}

// The page as printed is HelpText's (CliUsage.EveryCommandHasAManualPage); the parser judges the items.
TEST(CliUsage, TheBootPageListsEveryItemTheCommandTakes) {
    const QString page = HelpText(Command::Boot);
    const QString items =
        page.section(QStringLiteral("ITEMS"), 1).section(QStringLiteral("COMMON OPTIONS"), 0, 0);
    const QStringList names = items.simplified().split(QLatin1Char(' '));
    ASSERT_FALSE(names.isEmpty());
    // Each listed name is accepted: the command is refused only for the missing port.
    for (const QString& name : names) {
        const ParseResult parsed = ParseCommandLine({QStringLiteral("boot"), name});
        EXPECT_TRUE(parsed.error.contains(QStringLiteral("--port"))) << name.toStdString();
    }
}

TEST(CliUsage, VersionIsTheProductVersion) {
    CliRig rig;
    const CliRun run = rig.Run({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // The version text is joined to the literal at compile time from the generated header.
    // Comparing the whole list also demands that nothing but this one line is printed.
    EXPECT_EQ(run.OutLines(), QStringList{QStringLiteral("vk6update-cli " VK6_VERSION_TEXT)});
}

}  // namespace
