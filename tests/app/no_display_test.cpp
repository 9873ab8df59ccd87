// Started without a display, the window says so and names the command-line tool instead of aborting.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Starts the built program as a separate process without a display setting and checks how it ends.
// When a window would be needed it must exit with 1, explain itself on standard error and print
// nothing on standard output; --help and --version must work all the same. The process boundary is
// needed because the exit code and both output streams are the result.
TEST(StartWithoutDisplay, NamesTheCommandLineToolAndEndsWithOne) {
    const QString refusal = QStringLiteral(
        "vk6update: the window needs a display (DISPLAY or WAYLAND_DISPLAY); vk6update-cli is the tool "
        "without "
        "one\n");
    const struct {
        const char* what;
        QStringList arguments;
        QStringList empty;  // set, but empty: no display either
        int exitCode;
        bool refused;
    } cases[] = {
        {"nothing set", {}, {}, 1, true},
        {"the variables set but empty", {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, 1, true},
        {"a language given: still no window", {"--lang", "en"}, {}, 1, true},
        {"--help needs no display", {"--help"}, {}, 0, false},
        {"--version needs no display", {"--version"}, {}, 0, false},
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The process running the tests may have a display or a Qt platform set; inherited, either
        // could let the window open.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        for (const QString& name : c.empty) environment.insert(name, QString());
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(VK6UPDATE_EXECUTABLE), c.arguments);
        ASSERT_TRUE(tool.waitForStarted(10000)) << c.what;
        // A window that opened after all would never end: the guard only stops the test waiting for ever.
        if (!tool.waitForFinished(60000)) {
            tool.kill();
            // Waits again after the kill, so that the process has ended before its QProcess object
            // is destroyed.
            tool.waitForFinished(10000);
            ADD_FAILURE() << c.what << ": did not end";
            continue;
        }
        // An exit code means something only after a normal exit, so an abort is told apart first.
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(tool.exitCode(), c.exitCode) << c.what;
        const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
        if (c.refused)
            EXPECT_EQ(err, refusal) << c.what;
        else
            EXPECT_FALSE(err.contains(QStringLiteral("needs a display"))) << c.what;
        // Refused starts leave standard output empty; the others must have printed their text
        // there.
        EXPECT_EQ(tool.readAllStandardOutput().isEmpty(), c.refused) << c.what;
    }
}

}  // namespace
