// Signals and a closed output while vk6update-cli updates a vk6sim module: the run stops only at safe
// points, closes what it began, says where the module stands and how to bring it back, and that command
// works after a power cycle.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include "tests/cli/cli_rig.h"
#include "tests/support/child_environment.h"

using namespace clitest;

namespace {

constexpr int kCom = 6;

struct StopCase {
    const char* name;
    QStringList simArgs;    // slows the stage down so that the signal lands inside it
    QStringList toolArgs;   // besides update --port COMn --json
    const char* stageLine;  // the tool's line that says the stage has begun ("": a moment after the start)
    int signal;
    int exitCode;
    const char* moduleState;
    bool recovery;      // a recovery command is printed and needed
    const char* ended;  // the end marker the module saw ("": none expected)
    // The signal came after the last safe point: the run goes to its end (OK), and its status and report
    // still say that a signal came.
    bool ranToEnd = false;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class CliStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(CliStopTest, StopsAtASafePointAndTheRecoveryCommandBringsTheModuleBack) {
    const StopCase& c = GetParam();
    CliRig rig;
    // Timed, so that each stage takes as long as on a module, but with a quick restart: the tool's
    // reset wait is short.
    const QStringList quickRestart = {QStringLiteral("--restart-ms"), QStringLiteral("10")};
    SimProcess& sim = rig.AddSim(kCom, quickRestart + c.simArgs, true);
    ASSERT_TRUE(sim.Started());
    const QString port = QStringLiteral("COM%1").arg(kCom);
    QStringList args = {QStringLiteral("update"), QStringLiteral("--port"), port, QStringLiteral("--json")};
    args += FastUpdateArgs() + c.toolArgs;
    const auto tool = rig.Start(args);
    if (*c.stageLine) {
        ASSERT_TRUE(tool->WaitForLine(QString::fromUtf8(c.stageLine), 60000)) << "the stage never began";
    } else {
        tool->WaitForLine(QStringLiteral("never printed"), 400);
    }
    tool->Signal(c.signal);
    const CliRun run = tool->Finish();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();

    const QJsonObject json = run.Json();
    EXPECT_EQ(json[QStringLiteral("exit_code")].toInt(), c.exitCode);
    EXPECT_EQ(json[QStringLiteral("module_state")].toString(), QLatin1String(c.moduleState));
    const bool stopped = !c.ranToEnd;  // at a safe point
    EXPECT_EQ(StepNames(json).contains(QStringLiteral("interrupted")), stopped);
    EXPECT_EQ(json[QStringLiteral("failed_step")].toString(),
              stopped ? QStringLiteral("interrupted") : QString());
    EXPECT_EQ(json[QStringLiteral("result")].toString(),
              stopped ? QStringLiteral("NG") : QStringLiteral("OK"));
    // Whether it stopped or went to its end, the signal is said: a script must learn that it came.
    EXPECT_EQ(json[QStringLiteral("interrupted_by")].toString(),
              QLatin1String(c.signal == SIGINT    ? "SIGINT"
                            : c.signal == SIGTERM ? "SIGTERM"
                                                  : "SIGHUP"));
    EXPECT_EQ(run.err.contains("came after the last safe point: the run went to its end (OK)."), c.ranToEnd)
        << run.err.toStdString();
    const QString recovery = json[QStringLiteral("recovery")].toString();
    if (c.recovery) {
        EXPECT_EQ(
            recovery,
            QStringLiteral("power-cycle the R/W, then run: vk6update-cli update --rewrite "
                           "--port %1 ")
                    .arg(port) +
                FastUpdateArgs().join(QLatin1Char(' ')) +
                (c.toolArgs.isEmpty() ? QString() : QLatin1Char(' ') + c.toolArgs.join(QLatin1Char(' '))));
        EXPECT_TRUE(run.err.contains(QStringLiteral("To recover: ").toUtf8() + recovery.toUtf8()));
    } else {
        EXPECT_TRUE(recovery.isEmpty());
    }

    // What follows is the recovery, not the stop: the module comes back from the power cycle unpaced.
    const QJsonObject report = sim.PowerCycle({QStringLiteral("--no-wire-timing")});
    EXPECT_EQ(report[QStringLiteral("violation_count")].toInt(), 0);
    if (*c.ended) {
        EXPECT_EQ(Commands(report, c.ended), 1) << "the series was left open";
    }
    ASSERT_TRUE(sim.Started());
    if (!stopped) {
        EXPECT_EQ(report[QStringLiteral("rom_version")].toString(), QStringLiteral("V1.02.000"));
        EXPECT_TRUE(recovery.isEmpty());
        return;
    }
    // The recovery as printed (without the shell words), or a plain update where nothing is needed.
    QStringList again = c.recovery ? QStringList{QStringLiteral("update"), QStringLiteral("--rewrite"),
                                                 QStringLiteral("--port"), port}
                                   : QStringList{QStringLiteral("update"), QStringLiteral("--port"), port};
    const CliRun recovered = rig.Run(again + FastUpdateArgs() + c.toolArgs);
    EXPECT_EQ(recovered.exitCode, 0) << recovered.out.toStdString() << recovered.err.toStdString();
    EXPECT_EQ(sim.Stop()[QStringLiteral("rom_version")].toString(), QStringLiteral("V1.02.000"));
}

INSTANTIATE_TEST_SUITE_P(
    Stages, CliStopTest,
    ::testing::Values(
        // A silent module keeps the scan busy: the stop ends it with nothing sent that changes the module.
        StopCase{"Scan", {QStringLiteral("--silent")}, {}, "", SIGINT, 130, "unchanged", false, ""},
        // The transmit dump of the stage's first command is the cue: it comes after the safe point that
        // precedes the stage, so the signal cannot land before the stage has begun.
        StopCase{"Erase",
                 {QStringLiteral("--block-erase-us"), QStringLiteral("40000")},
                 {QStringLiteral("--debug"), QStringLiteral("--tx-log")},
                 "TX: 48",
                 SIGTERM,
                 143,
                 "flash-incomplete",
                 true,
                 "EraseEnd"},
        StopCase{"Write",
                 {QStringLiteral("--page-program-us"), QStringLiteral("15000")},
                 {QStringLiteral("--debug"), QStringLiteral("--tx-log")},
                 "TX: 43",
                 SIGHUP,
                 129,
                 "flash-incomplete",
                 true,
                 "ProgramEnd"},
        // A verified image is always started: a stop during the verify lets the run finish, and the status
        // is still the signal's.
        StopCase{"Verify",
                 {QStringLiteral("--checksum-us"), QStringLiteral("700000")},
                 {QStringLiteral("--debug"), QStringLiteral("--tx-log")},
                 "TX: 9F",
                 SIGINT,
                 130,
                 "updated",
                 false,
                 "",
                 true},
        // A begun EEPROM restore is never cut: the module keeps its settings.
        StopCase{"EepromRestore",
                 {QStringLiteral("--eeprom-write-us"), QStringLiteral("300000")},
                 {QStringLiteral("--restore-eeprom")},
                 "EEPROM BACKUP : ",
                 SIGTERM,
                 143,
                 "updated",
                 false,
                 "",
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl-C twice: the second one does not wait for a safe point.
TEST(CliStop, ASecondSignalEndsAtOnceAndLeavesNoTemporaryFiles) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(kCom, {QStringLiteral("--silent")});
    ASSERT_TRUE(sim.Started());
    QTemporaryDir tmp;
    // A device path makes the tool link it under a COM name in a directory of its own.
    const auto tool = rig.Start({QStringLiteral("update"), QStringLiteral("--port"), sim.SlavePath()},
                                {QStringLiteral("TMPDIR=") + tmp.path()});
    tool->WaitForLine(QStringLiteral("never printed"), 400);
    ASSERT_FALSE(QDir(tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << "the tool made no link directory";
    tool->Signal(SIGINT);
    // Two signals sent at once may reach the process as one: the second comes a moment later, while the
    // first stop still waits for the scan's safe point.
    tool->WaitForLine(QStringLiteral("never printed"), 100);
    tool->Signal(SIGINT);
    const CliRun run = tool->Finish(10000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 130);
    EXPECT_TRUE(run.err.contains("stopped at once by a second signal")) << run.err.toStdString();
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList());
}

// The reader of the output goes away in the middle of the run (`update ... | grep -m1 イレース`), or there
// never was one (stdout closed): the update runs to its end all the same, its facts go to stderr, and the
// exit status says that output was lost.
TEST(CliStop, ALostStdoutNeverStopsTheUpdate) {
    const struct {
        const char* name;
        const char* shell;  // runs the tool ("$0" "$@") with stderr to '%1'
        bool json;
        // On a paced wire the writing takes long enough for the reader to be gone before the tool's next
        // lines: unpaced, they could all fit the pipe first. The others fail at the first write anyway.
        bool paced;
    } cases[] = {
        {"PipeClosedMidway", "\"$0\" \"$@\" 2>'%1' | grep -m1 'イレース' >/dev/null; exit ${PIPESTATUS[0]}",
         false, true},
        {"StdoutClosed", "\"$0\" \"$@\" 2>'%1' >&-", true, false},
        // Only the JSON object goes to stdout: its own write is the one that fails.
        {"StdoutFull", "\"$0\" \"$@\" 2>'%1' >/dev/full", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CliRig rig;
        SimProcess& sim = rig.AddSim(kCom, {QStringLiteral("--restart-ms"), QStringLiteral("10")}, c.paced);
        ASSERT_TRUE(sim.Started());
        QTemporaryDir dir;
        const QString errFile = QDir(dir.path()).filePath(QStringLiteral("err.txt"));
        QProcess shell;
        shell.setProcessEnvironment(CleanChildEnvironment(rig.ComDir()));
        QStringList args = {QStringLiteral("-c"),
                            QString::fromUtf8(c.shell).arg(errFile),
                            QStringLiteral(VK6CLI_EXECUTABLE),
                            QStringLiteral("update"),
                            QStringLiteral("--port"),
                            QStringLiteral("COM%1").arg(kCom)};
        args += FastUpdateArgs();
        if (c.json) args << QStringLiteral("--json");
        shell.start(QStringLiteral("/bin/bash"), args);
        ASSERT_TRUE(shell.waitForFinished(120000));
        QFile err(errFile);
        ASSERT_TRUE(err.open(QIODevice::ReadOnly));
        const QByteArray errText = err.readAll();
        EXPECT_EQ(shell.exitCode(), 1) << errText.toStdString();
        EXPECT_TRUE(errText.contains("stdout cannot be written any more")) << errText.toStdString();
        if (c.json) {
            const QList<QByteArray> lines = errText.trimmed().split('\n');
            const QJsonObject json = QJsonDocument::fromJson(lines.last()).object();
            EXPECT_EQ(json[QStringLiteral("result")].toString(), QStringLiteral("OK"))
                << errText.toStdString();
            EXPECT_EQ(json[QStringLiteral("module_state")].toString(), QStringLiteral("updated"));
            // The object says the status the process ends with.
            EXPECT_EQ(json[QStringLiteral("exit_code")].toInt(), 1) << errText.toStdString();
        }
        const QJsonObject report = sim.Stop();
        EXPECT_EQ(report[QStringLiteral("rom_version")].toString(), QStringLiteral("V1.02.000"));
        EXPECT_EQ(Commands(report, "Restart"), 1);
    }
}

}  // namespace
