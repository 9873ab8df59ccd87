// The command printed after a stop: the user copies it into a shell as it stands.
#include "cli/recovery_command.h"

#include <gtest/gtest.h>

#include "cli/terminal_update_ui.h"

namespace {

TEST(RecoveryCommand, KeepsWhatDecidesTheWriteAndDropsTheRest) {
    const struct {
        const char* name;
        QStringList arguments;
        QString port;
        QString expected;
    } cases[] = {
        {"Plain", {"update", "--port", "COM5"}, "COM5", "vk6update-cli update --rewrite --port COM5"},
        {"OptionsKeptOutputDropped",
         {"--json", "update", "--port", "COM5", "--image", "fw.mot", "--rom-size=512K", "--quiet",
          "--rewrite"},
         "COM5",
         "vk6update-cli update --rewrite --port COM5 --image fw.mot --rom-size=512K"},
        {"OtherModulesLeftOut",
         {"update", "--port", "COM5", "--port=/dev/ttyUSB0", "--port", "COM7", "--bitrate", "500000"},
         "/dev/ttyUSB0",
         "vk6update-cli update --rewrite --port /dev/ttyUSB0 --bitrate 500000"},
        {"FromTheStation",
         {"station", "--port", "COM3", "--port", "COM4", "--log-file", "line.jsonl", "--json"},
         "COM4",
         "vk6update-cli update --rewrite --port COM4 --log-file line.jsonl"},
        {"QuotedForTheShell",
         {"update", "--port", "COM5", "--image", "my fw's.hex", "--backup-dir", "$HOME/x"},
         "COM5",
         "vk6update-cli update --rewrite --port COM5 --image 'my fw'\\''s.hex' --backup-dir '$HOME/x'"},
    };
    for (const auto& c : cases) EXPECT_EQ(RecoveryCommand(c.arguments, c.port), c.expected) << c.name;
}

// The same words for the Windows command prompt: paths with backslashes stay plain; the C runtime's rules
// give each quoted word back whole.
TEST(RecoveryCommand, WordsForTheWindowsCommandPrompt) {
    const struct {
        const char* word;
        const char* quoted;
    } cases[] = {
        {"COM5", "COM5"},
        {"C:\\fw\\vk6.mot", "C:\\fw\\vk6.mot"},
        {"C:\\My Files\\fw.mot", "\"C:\\My Files\\fw.mot\""},
        {"C:\\My Files\\", "\"C:\\My Files\\\\\""},  // the closing quote stays a quote
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},  // a\" : the backslash and the quote both come back
        {"fw's.hex", "\"fw's.hex\""},
        {"100%.mot", "\"100%.mot\""},
        {"a&b", "\"a&b\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShellWord(QString::fromUtf8(c.word), ShellKind::Windows), QString::fromUtf8(c.quoted))
            << c.word;
}

// The same update again keeps re-write mode only where the user chose it; a scan that found a module in
// its boot program hands on its options to the re-write.
TEST(RecoveryCommand, RetryAndTheRewriteAfterAScan) {
    EXPECT_EQ(RetryCommand({"update", "--port", "COM5", "--cpu", "RX630"}, "COM5"),
              "vk6update-cli update --port COM5 --cpu RX630");
    EXPECT_EQ(RetryCommand({"--rewrite", "update", "--port", "COM5", "--json"}, "COM5"),
              "vk6update-cli update --rewrite --port COM5");
    EXPECT_EQ(RecoveryCommand({"scan", "--port=/dev/ttyUSB0", "--speed", "38400"}, "/dev/ttyUSB0"),
              "vk6update-cli update --rewrite --port /dev/ttyUSB0 --speed 38400");
}

// After a rate the link did not carry, the command to type fixes the rate it names.
TEST(RecoveryCommand, TheRetryWithABitRateFixed) {
    const struct {
        QStringList arguments;
        QStringList expected;
    } cases[] = {
        {{"update", "--bitrate", "auto", "--port", "COM5"},
         {"update", "--port", "COM5", "--bitrate", "500000"}},
        {{"update", "--bitrate=auto", "--bitrate-list=1000000,500000", "--json"},
         {"update", "--json", "--bitrate", "500000"}},
        {{"update", "--bitrate-list", "1000000,500000", "--bitrate", "auto", "--", "x"},
         {"update", "--bitrate", "500000", "--", "x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithFixedBitRate(c.arguments, 500000), c.expected) << c.arguments.join(' ').toStdString();
}

// The advice after a boot preparation that failed on a rate the link did not carry: the command names the
// slower rate, and where no usual rate is slower no command is offered at all (it would fail again).
TEST(RecoveryCommand, TheAdviceNeverRepeatsARateTheLinkDidNotCarry) {
    const QStringList arguments = {"update", "--port", "COM5", "--bitrate", "auto", "--bitrate-list", "9600"};
    const struct {
        const char* name;
        std::optional<int32_t> rate;
        const char* lastLine;
    } cases[] = {
        {"AsGiven", std::nullopt,
         "その後、もう一度書き込みを行ってください: vk6update-cli update --port COM5 --bitrate auto "
         "--bitrate-list 9600"},
        {"ASlowerRate", 4800,
         "その後、もう一度書き込みを行ってください: vk6update-cli update --port COM5 --bitrate 4800"},
        {"NoneSlower", 0, "その後、より低いビットレートを --bitrate に指定して書き込みを行ってください。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* sink = std::tmpfile();
        ASSERT_NE(sink, nullptr);
        Console console(Console::Mode{}, sink, sink);
        ProgressSlot progress;
        const TerminalUpdateUi ui(console, QString(), progress, arguments, QStringLiteral("COM5"),
                                  [&c] { return c.rate; });
        const QStringList advice = ui.Advice(FailureStage::None, {});
        ASSERT_FALSE(advice.isEmpty());
        EXPECT_EQ(advice.last(), QString::fromUtf8(c.lastLine));
        std::fclose(sink);
    }
}

}  // namespace
