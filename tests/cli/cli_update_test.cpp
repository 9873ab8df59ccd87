// The update command end to end: vk6update-cli against vk6sim processes, its exit status, its JSON object,
// its log lines next to those of the window's controller, and several modules at once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include "tests/cli/cli_rig.h"
#include "tests/support/recording_host.h"
#include "tests/support/recording_startup_ui.h"
#include "tests/support/recording_update_ui.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/port/qt_serial_port.h"
#include "writer/update/update_run.h"

using namespace clitest;

namespace {

constexpr int kCom = 5;

void ExpectPlainOutput(const CliRun& run) {
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(ControlCharacters(run.out), QString()) << "stdout";
    EXPECT_EQ(ControlCharacters(run.err), QString()) << "stderr";
}

QStringList UpdateArgs(const QStringList& more) {
    return QStringList{QStringLiteral("update")} + FastUpdateArgs() + more;
}

QString StepResult(const QJsonObject& json, const QString& name) {
    for (const auto& step : json[QStringLiteral("steps")].toArray())
        if (step.toObject()[QStringLiteral("step")].toString() == name)
            return step.toObject()[QStringLiteral("result")].toString();
    return QString();
}

// The module's view of the tool's turnaround: every page's ACK was answered by the next frame, the reset
// waits are pauses, and the figures are ordered as statistics must be.
void ExpectSaneTurnaround(const QJsonObject& report, int pages) {
    const QJsonObject t = report[QStringLiteral("turnaround")].toObject();
    for (const char* key : {"count", "pauses", "mean_us", "median_us", "p99_us", "max_us"})
        EXPECT_TRUE(t[QLatin1String(key)].isDouble()) << key;
    const qint64 count = t[QStringLiteral("count")].toInteger();
    const qint64 pauses = t[QStringLiteral("pauses")].toInteger();
    EXPECT_GE(count, pages);
    EXPECT_GE(pauses, 2) << "the two reset waits";
    // At most one sample per frame the module received after answering.
    EXPECT_LE(count + pauses, report[QStringLiteral("frames")].toInteger());
    const double median = t[QStringLiteral("median_us")].toDouble();
    const double mean = t[QStringLiteral("mean_us")].toDouble();
    const double p99 = t[QStringLiteral("p99_us")].toDouble();
    const double max = t[QStringLiteral("max_us")].toDouble();
    EXPECT_GT(median, 0.0);
    EXPECT_LE(median, p99);
    EXPECT_LE(p99, max);
    EXPECT_GT(mean, 0.0);
    EXPECT_LE(mean, max);
    EXPECT_LT(max, 10000.0) << "a pause counted as a turnaround";
}

// What the window's log shows for the same start and update: the controller with the window's log rule,
// the port choice answered with the one port, the embedded image.
QStringList WindowLog(const QString& comDir, bool debugDisplay) {
    qputenv("VK6_COM_DIR", comDir.toLocal8Bit());
    WriterSettings settings;
    settings.main.resetWaitMs = 50;
    settings.main.debugDisplay = debugDisplay;
    RecordingHost host;
    RecordingLogArea log;
    SteadyClock clock;
    TFlashWrRXCont c(&log, settings, host, std::make_unique<QtSerialPort>(), clock, DefaultKeySettings());
    c.Log().SetDebugDisplay(settings.main.debugDisplay);
    c.Log().SetTransmitLog(settings.main.transmitLog);
    c.Log().SetReceiveLog(settings.main.receiveLog);
    c.Reader().SetSystemPorts([] { return QStringList{QStringLiteral("COM%1").arg(kCom)}; });
    QFile image(QStringLiteral(":/vk6/HexData1.bin"));
    EXPECT_TRUE(image.open(QIODevice::ReadOnly));
    const QByteArray bytes = image.readAll();
    c.ImageLoadEmbedded(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size()));
    RecordingStartupUi startup;
    c.ReadinessCheck(c.StartupConnect(startup, settings.block.rwSpeedIndex), startup);
    RecordingUpdateUi ui;
    UpdateRun(c, settings, ui, [&](const QString& text, bool force) {
        AppendLogLine(&log, settings.main.debugDisplay, text, force);
    });
    qunsetenv("VK6_COM_DIR");
    return log.lines;
}

TEST(CliUpdate, AGoodRunReportsWhatTheModuleSaw) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(kCom);
    ASSERT_TRUE(sim.Started());
    const CliRun run =
        rig.Run(UpdateArgs({QStringLiteral("--port"), QStringLiteral("COM5"), QStringLiteral("--json")}));
    const QJsonObject report = sim.Stop();
    ExpectPlainOutput(run);
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    const QJsonObject json = run.Json();
    EXPECT_EQ(json[QStringLiteral("command")].toString(), QStringLiteral("update"));
    EXPECT_EQ(json[QStringLiteral("result")].toString(), QStringLiteral("OK"));
    EXPECT_EQ(json[QStringLiteral("exit_code")].toInt(), 0);
    EXPECT_EQ(json[QStringLiteral("port")].toString(), QStringLiteral("COM5"));
    EXPECT_EQ(json[QStringLiteral("device")].toString(), QDir(rig.ComDir()).filePath(QStringLiteral("COM5")));
    EXPECT_EQ(json[QStringLiteral("speed")].toInt(), 19200);
    EXPECT_TRUE(json[QStringLiteral("failed_step")].isNull());
    EXPECT_TRUE(json[QStringLiteral("failure_stage")].isNull());
    EXPECT_EQ(json[QStringLiteral("rom_version_before")].toString(), QStringLiteral("V1.01.000"));
    EXPECT_EQ(json[QStringLiteral("rom_version_after")].toString(),
              report[QStringLiteral("rom_version")].toString());
    EXPECT_EQ(report[QStringLiteral("rom_version")].toString(), QStringLiteral("V1.02.000"));
    EXPECT_EQ(json[QStringLiteral("image")].toString(), QStringLiteral("embedded"));
    // The image's CRC is the one the module's flash holds afterwards.
    EXPECT_EQ(json[QStringLiteral("image_crc")].toString(), report[QStringLiteral("flash_crc")].toString());
    // What the tool counts on its side of the wire is what the module received.
    EXPECT_EQ(json[QStringLiteral("bytes_sent")].toInteger(),
              report[QStringLiteral("bytes_received")].toInteger());
    EXPECT_EQ(json[QStringLiteral("bytes_received")].toInteger(),
              report[QStringLiteral("bytes_sent")].toInteger());
    EXPECT_EQ(json[QStringLiteral("pages_written")].toInt(),
              report[QStringLiteral("commands")].toObject()[QStringLiteral("Program256Bytes")].toInt());
    EXPECT_GE(json[QStringLiteral("elapsed_ms")].toInteger(), 0);
    EXPECT_EQ(StepNames(json),
              (QStringList{"scan", "module-check", "port-open", "program-mode", "boot-setup", "id-check",
                           "erase", "write", "verify", "rom-version", "version-check"}));
    for (const auto& step : json[QStringLiteral("steps")].toArray())
        EXPECT_EQ(step.toObject()[QStringLiteral("result")].toString(), QStringLiteral("OK"));
    // With --json the log goes to stderr and stdout holds the object alone.
    EXPECT_EQ(run.OutLines().size(), 1);
    EXPECT_TRUE(run.ErrLines().contains(QStringLiteral("ROM Verision : V1.02.000")));
    ExpectSaneTurnaround(report, json[QStringLiteral("pages_written")].toInt());
}

class CliLogLines : public ::testing::TestWithParam<bool> {};

TEST_P(CliLogLines, AreTheLinesOfTheWindowsLog) {
    const bool debug = GetParam();
    CliRig windowRig;
    ASSERT_TRUE(windowRig.AddSim(kCom).Started());
    const QStringList expected = WindowLog(windowRig.ComDir(), debug);

    CliRig rig;
    ASSERT_TRUE(rig.AddSim(kCom).Started());
    QStringList args = UpdateArgs({QStringLiteral("--port"), QStringLiteral("COM5")});
    if (debug) args << QStringLiteral("--debug");
    const CliRun run = rig.Run(args);
    ExpectPlainOutput(run);
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.OutLines(), expected);
    EXPECT_EQ(run.err, QByteArray());
}

INSTANTIATE_TEST_SUITE_P(DebugDisplay, CliLogLines, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

struct StageCase {
    friend void PrintTo(const StageCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    QStringList simArgs;
    QStringList cliArgs;
    int failureStage;
    const char* failedStep;
    QStringList advice;  // the lines that end the log; the last one ends with the command to run
};

// The advice's command as words for the rig (without the program name).
QStringList AdvisedCommand(const QString& line) {
    const qsizetype at = line.indexOf(QStringLiteral("vk6update-cli "));
    if (at < 0) return {};
    return line.mid(at).split(QLatin1Char(' ')).mid(1);
}

class CliFailureStage : public ::testing::TestWithParam<StageCase> {};

TEST_P(CliFailureStage, EndsWithItsStageAndAdviceWhoseCommandWorksAfterAPowerCycle) {
    const StageCase& c = GetParam();
    CliRig rig;
    SimProcess& sim = rig.AddSim(kCom, c.simArgs);
    ASSERT_TRUE(sim.Started());
    const CliRun run = rig.Run(UpdateArgs(
        QStringList{QStringLiteral("--port"), QStringLiteral("COM5"), QStringLiteral("--json")} + c.cliArgs));
    ExpectPlainOutput(run);
    EXPECT_EQ(run.exitCode, 1);
    const QJsonObject json = run.Json();
    EXPECT_EQ(json[QStringLiteral("result")].toString(), QStringLiteral("NG"));
    EXPECT_EQ(json[QStringLiteral("exit_code")].toInt(), 1);
    EXPECT_EQ(json[QStringLiteral("failure_stage")].toInt(-1), c.failureStage);
    EXPECT_EQ(json[QStringLiteral("failed_step")].toString(), QString::fromLatin1(c.failedStep));
    EXPECT_EQ(StepResult(json, QString::fromLatin1(c.failedStep)), QStringLiteral("NG"));
    EXPECT_EQ(StepNames(json).last(), QString::fromLatin1(c.failedStep)) << "no step after the failed one";
    // The log ends with the tool's own advice (no check box, no program to start again) and the reason,
    // which the JSON carries too.
    const QString detail = json[QStringLiteral("failure_detail")].toString();
    EXPECT_FALSE(json[QStringLiteral("failure_reason")].toString().isEmpty());
    EXPECT_FALSE(detail.isEmpty());
    // The reason line is in the run's language, the JSON's detail in English.
    const QStringList log = run.ErrLines();
    ASSERT_GE(log.size(), c.advice.size() + 1);
    EXPECT_EQ(log.mid(log.size() - c.advice.size() - 1, c.advice.size()), c.advice);
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("原因: "))) << log.last().toStdString();
    EXPECT_FALSE(run.err.contains("［再書込み行う］")) << run.err.toStdString();
    EXPECT_TRUE(sim.PowerCycle()[QStringLiteral("violations")].toArray().isEmpty());

    // What the advice says to type, typed: the module comes back with the new firmware.
    const QStringList command = AdvisedCommand(c.advice.last());
    ASSERT_FALSE(command.isEmpty());
    const CliRun again = rig.Run(command + QStringList{QStringLiteral("--json")});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    const QJsonObject report = sim.Stop();
    EXPECT_EQ(report[QStringLiteral("rom_version")].toString(), QStringLiteral("V1.02.000"));
    if (command.first() == QLatin1String("scan")) {
        EXPECT_EQ(again.Json()[QStringLiteral("rom_version")].toString(), QStringLiteral("V1.02.000"));
    }
}

const QString kPowerCycleLine = QStringLiteral("R/Wの電源を入れ直してください。");
const QString kRewriteLine = QStringLiteral(
    "その後、再書込みを行ってください: vk6update-cli update --rewrite --port COM5 --reset-wait 50");
const QString kAgainLine = QStringLiteral(
    "その後、もう一度書き込みを行ってください: vk6update-cli update --port COM5 --reset-wait 50");

INSTANTIATE_TEST_SUITE_P(
    Faults, CliFailureStage,
    ::testing::Values(
        StageCase{"ProgramModeRefused",
                  {"--reject-program-code"},
                  {},
                  0,
                  "program-mode",
                  {QStringLiteral("R/Wの接続、設定を確認してください。"), kPowerCycleLine, kAgainLine}},
        StageCase{"NoBitRateMatch",
                  {"--refuse-bit-rate-match"},
                  {},
                  0,
                  "boot-setup",
                  {QStringLiteral("R/Wの接続、設定を確認してください。"), kPowerCycleLine, kAgainLine}},
        StageCase{"UnknownIdCode",
                  {"--id-code", "0123456789ABCDEF"},
                  {},
                  1,
                  "id-check",
                  {kPowerCycleLine, kAgainLine}},
        // Blocks 1 and 2 are erased: after the power cycle the module answers only in its boot program.
        StageCase{"EraseRefused", {"--nak-erase", "3"}, {}, 2, "erase", {kPowerCycleLine, kRewriteLine}},
        // The options that decide what is written go with the command; the output options do not.
        StageCase{
            "PageRefused",
            {"--nak-page", "5"},
            {"--cpu", "RX231"},
            3,
            "write",
            {kPowerCycleLine,
             QStringLiteral("その後、再書込みを行ってください: vk6update-cli update --rewrite --port COM5 "
                            "--reset-wait 50 --cpu RX231")}},
        // A page that differs is written again within the run; a CRC that never matches is not mended.
        StageCase{"CrcNeverMatches", {"--wrong-crc"}, {}, 4, "verify", {kPowerCycleLine, kRewriteLine}},
        // Re-write mode does not probe, so a firmware without a ROM version answer gets as far as the end:
        // the flash is verified, only the new firmware's start is left to see.
        StageCase{
            "NoRomVersionAfterwards",
            {"--no-rom-version"},
            {"--rewrite"},
            5,
            "rom-version",
            {QStringLiteral("書き込みとベリファイは正常に終了しています。"),
             QStringLiteral("R/Wの電源を入れ直し、起動を確認してください: vk6update-cli scan --port COM5")}}),
    [](const auto& info) { return info.param.name; });

TEST(CliUpdate, APageRefusedCountsOnlyThePagesBeforeIt) {
    CliRig rig;
    ASSERT_TRUE(rig.AddSim(kCom, {QStringLiteral("--nak-page"), QStringLiteral("5")}).Started());
    const CliRun run =
        rig.Run(UpdateArgs({QStringLiteral("--port"), QStringLiteral("COM5"), QStringLiteral("--json")}));
    EXPECT_EQ(run.Json()[QStringLiteral("pages_written")].toInt(), 4);
}

struct RefusalCase {
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    QStringList simArgs;  // empty name list: no simulator at all
    bool simulator;
    QString port;
    const char* failedStep;
};

class CliNoUpdate : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CliNoUpdate, SendsNothingToFlashAndEndsWithOne) {
    const RefusalCase& c = GetParam();
    CliRig rig;
    SimProcess* sim = nullptr;
    if (c.simulator) {
        sim = &rig.AddSim(kCom, c.simArgs);
        ASSERT_TRUE(sim->Started());
    }
    const CliRun run = rig.Run(UpdateArgs({QStringLiteral("--port"), c.port, QStringLiteral("--json")}));
    ExpectPlainOutput(run);
    EXPECT_EQ(run.exitCode, 1);
    const QJsonObject json = run.Json();
    EXPECT_EQ(json[QStringLiteral("result")].toString(), QStringLiteral("NG"));
    EXPECT_EQ(json[QStringLiteral("failed_step")].toString(), QString::fromLatin1(c.failedStep));
    EXPECT_TRUE(json[QStringLiteral("failure_stage")].isNull());
    // The window's error box (not found, unsupported module) is a line on stderr.
    EXPECT_FALSE(run.ErrLines().isEmpty());
    if (sim) {
        const QJsonObject report = sim->Stop();
        EXPECT_FALSE(
            report[QStringLiteral("commands")].toObject().contains(QStringLiteral("SetProgramMode")));
        EXPECT_EQ(report[QStringLiteral("rom_version")].toString(), QStringLiteral("V1.01.000"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, CliNoUpdate,
    ::testing::Values(RefusalCase{"UnsupportedModule", {"--other-model"}, true, "COM5", "module-check"},
                      // A port with no device behind it: every speed fails to open at once.
                      RefusalCase{"NoDevice", {}, false, "COM150", "scan"},
                      // A module that never answers: four speeds of two unanswered frames each.
                      RefusalCase{"SilentModule", {"--silent"}, true, "COM5", "scan"}),
    [](const auto& info) { return info.param.name; });

// The path gets a COM number for the run, but the user sees the path: in the JSON and in the scan's lines.
TEST(CliUpdate, ADevicePathIsNamedAsGiven) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(kCom);
    ASSERT_TRUE(sim.Started());
    // Another COM directory without the simulator's link: only the path leads to the module.
    QTemporaryDir elsewhere;
    const CliRun run = rig.Run(UpdateArgs({QStringLiteral("--port"), sim.SlavePath(),
                                           QStringLiteral("--json"), QStringLiteral("--debug")}),
                               {QStringLiteral("VK6_COM_DIR=") + elsewhere.path()});
    const QJsonObject report = sim.Stop();
    ExpectPlainOutput(run);
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    const QJsonObject json = run.Json();
    EXPECT_EQ(json[QStringLiteral("device")].toString(), sim.SlavePath());
    EXPECT_EQ(json[QStringLiteral("port")].toString(), sim.SlavePath());
    const QStringList log = run.ErrLines();
    EXPECT_TRUE(log.contains(QStringLiteral("Check PORT:") + sim.SlavePath()));
    EXPECT_TRUE(log.contains(QStringLiteral("PORT   : ") + sim.SlavePath()));
    EXPECT_FALSE(run.err.contains("PORT:100") || run.err.contains("PORT   : 100"))
        << "the run's number shows";
    EXPECT_EQ(report[QStringLiteral("rom_version")].toString(), QStringLiteral("V1.02.000"));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty()) << "the user's COM directory is left alone";
}

// Three modules, the middle one refusing a page.
struct ThreeModules {
    ThreeModules() {
        sims.push_back(&rig.AddSim(5));
        sims.push_back(&rig.AddSim(6, {QStringLiteral("--nak-page"), QStringLiteral("3")}));
        sims.push_back(&rig.AddSim(7));
    }
    bool Started() const {
        return std::all_of(sims.begin(), sims.end(), [](const SimProcess* s) { return s->Started(); });
    }
    CliRun Run(const QStringList& more) {
        return rig.Run(UpdateArgs(QStringList{"--port", "COM5", "--port", "COM6", "--port", "COM7"} + more));
    }
    CliRig rig;
    std::vector<SimProcess*> sims;
};

TEST(CliSeveralModules, OneFailingModuleLeavesTheOthersUpdated) {
    ThreeModules modules;
    ASSERT_TRUE(modules.Started());
    const CliRun run = modules.Run({QStringLiteral("--json")});
    ExpectPlainOutput(run);
    EXPECT_EQ(run.exitCode, 1);
    const QJsonObject json = run.Json();
    EXPECT_EQ(json[QStringLiteral("result")].toString(), QStringLiteral("NG"));
    const QJsonArray list = json[QStringLiteral("modules")].toArray();
    ASSERT_EQ(list.size(), 3);
    const QStringList ports = {"COM5", "COM6", "COM7"};
    const QStringList results = {"OK", "NG", "OK"};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject m = list[i].toObject();
        EXPECT_EQ(m[QStringLiteral("port")].toString(), ports[i]);
        EXPECT_EQ(m[QStringLiteral("result")].toString(), results[i]) << ports[i].toStdString();
    }
    EXPECT_EQ(list[1].toObject()[QStringLiteral("failure_stage")].toInt(), 3);
    // The failed one was erased and half written: it holds no firmware now, the others the new one.
    EXPECT_EQ(modules.sims[0]->Stop()[QStringLiteral("rom_version")].toString(), QStringLiteral("V1.02.000"));
    EXPECT_TRUE(modules.sims[1]->Stop()[QStringLiteral("rom_version")].isNull());
    EXPECT_EQ(modules.sims[2]->Stop()[QStringLiteral("rom_version")].toString(), QStringLiteral("V1.02.000"));
}

// A port is named as it was given, in the table and in the JSON, also where nothing was found; a device
// path never shows as the COM number it got for the run.
TEST(CliSeveralModules, EveryRowNamesItsPortAsGiven) {
    CliRig rig;
    ASSERT_TRUE(rig.AddSim(5).Started());
    SimProcess& silent = rig.AddSim(6, {QStringLiteral("--silent")});
    ASSERT_TRUE(silent.Started());
    const QStringList given = {QStringLiteral("COM5"), silent.SlavePath(), QStringLiteral("COM150")};
    const CliRun run = rig.Run(UpdateArgs({"--port", given[0], "--port", given[1], "--port", given[2]}));
    EXPECT_EQ(run.exitCode, 1);
    const QStringList lines = run.OutLines();
    ASSERT_GE(lines.size(), 4);
    const QStringList table = lines.mid(lines.size() - 3);
    const QStringList results = {QStringLiteral("OK"), QStringLiteral("NG"), QStringLiteral("NG")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(table[i].startsWith(given[i] + QStringLiteral("  "))) << table[i].toStdString();
        EXPECT_EQ(table[i].split(u' ', Qt::SkipEmptyParts).value(1), results[i]) << table[i].toStdString();
    }
    EXPECT_FALSE((run.out + run.err).contains("COM10")) << "an invented COM number shows";

    const CliRun json =
        rig.Run(UpdateArgs({"--port", given[0], "--port", given[1], "--port", given[2], "--json"}));
    const QJsonArray modules = json.Json()[QStringLiteral("modules")].toArray();
    ASSERT_EQ(modules.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(modules[i].toObject()[QStringLiteral("port")].toString(), given[i]);
}

TEST(CliSeveralModules, LogLinesCarryThePortAndATableEndsTheOutput) {
    ThreeModules modules;
    ASSERT_TRUE(modules.Started());
    const CliRun run = modules.Run({});
    ExpectPlainOutput(run);
    EXPECT_EQ(run.exitCode, 1);
    const QStringList lines = run.OutLines();
    ASSERT_GE(lines.size(), 4);
    const QStringList table = lines.mid(lines.size() - 4);
    EXPECT_TRUE(table[0].startsWith(QStringLiteral("PORT")));
    EXPECT_TRUE(table[1].startsWith(QStringLiteral("COM5")) && table[1].contains(QStringLiteral("OK")));
    EXPECT_TRUE(table[2].startsWith(QStringLiteral("COM6")) && table[2].contains(QStringLiteral("NG")) &&
                table[2].contains(QStringLiteral("write (3)")));
    EXPECT_TRUE(table[3].startsWith(QStringLiteral("COM7")) &&
                table[3].contains(QStringLiteral("V1.02.000")));
    // Every log line belongs to one module, and each module's lines are its own run's lines in order.
    QMap<QString, QStringList> byPort;
    for (const QString& line : lines.mid(0, lines.size() - 4)) {
        const QString port = line.section(QStringLiteral(": "), 0, 0);
        ASSERT_TRUE(port == "COM5" || port == "COM6" || port == "COM7") << line.toStdString();
        byPort[port].append(line.mid(port.size() + 2));
    }
    CliRig single;
    ASSERT_TRUE(single.AddSim(7).Started());
    const CliRun alone = single.Run(UpdateArgs({QStringLiteral("--port"), QStringLiteral("COM7")}));
    EXPECT_EQ(byPort[QStringLiteral("COM7")], alone.OutLines());
    const QStringList& failed = byPort[QStringLiteral("COM6")];
    ASSERT_GE(failed.size(), 3);
    EXPECT_EQ(failed.mid(failed.size() - 3, 2),
              (QStringList{QStringLiteral("R/Wの電源を入れ直してください。"),
                           QStringLiteral("その後、再書込みを行ってください: vk6update-cli update --rewrite "
                                          "--port COM6 --reset-wait 50")}));
    EXPECT_TRUE(failed.last().startsWith(QStringLiteral("原因: "))) << failed.last().toStdString();
}

}  // namespace
