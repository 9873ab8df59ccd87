// vk6update-cli station against vk6sim processes that come and go on its ports, as modules on a production
// line: each module is updated once, one line each, the waits touch nothing but with the probe, and a stop
// ends with the counts.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <optional>
#include <set>

#include "cli/station_report.h"
#include "tests/cli/cli_rig.h"
#include "writer/port/device_lock.h"

using namespace clitest;

namespace {

constexpr int kUpdateMs = 60000;  // a hang guard, not a speed limit
constexpr int kLineMs = 10000;

QStringList StationArgs(const QStringList& ports) {
    QStringList args = {QStringLiteral("station")};
    for (const QString& port : ports) args << QStringLiteral("--port") << port;
    return args + FastUpdateArgs();
}

// The lines of a run that start with the text.
QStringList LinesStarting(const QStringList& lines, const QString& start) {
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(start)) found.append(line);
    return found;
}

// The modules' result lines: port, then OK, NG or skipped.
QStringList ResultLines(const CliRun& run) {
    static const QRegularExpression kResult(QStringLiteral("^COM[0-9]+  (OK|NG|skipped)  "));
    QStringList found;
    for (const QString& line : run.OutLines())
        if (kResult.match(line).hasMatch()) found.append(line);
    return found;
}

// The counts table's row of a port (or "total") as its words.
QStringList CountRow(const CliRun& run, const QString& port) {
    for (const QString& line : run.OutLines() + run.ErrLines()) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() == 4 && words[0] == port) return words;
    }
    return {};
}

void ExpectCounts(const CliRun& run, const QString& port, int ok, int ng, int skipped) {
    EXPECT_EQ(CountRow(run, port),
              (QStringList{port, QString::number(ok), QString::number(ng), QString::number(skipped)}))
        << run.out.toStdString() << run.err.toStdString();
}

// A pseudo-terminal under COMn that no module answers on: what the tool writes there is read back, with
// the line speed the tool had set when it arrived (the port's settings are restored when it closes).
class PlainPort {
  public:
    PlainPort(const QString& comDir, int com) {
        char name[256] = {};
        // The slave stays open here too: the tool's closes between probes then never hang the line up.
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        slavePath_ = QString::fromLocal8Bit(name);
        QFile::link(slavePath_, QDir(comDir).filePath(QStringLiteral("COM%1").arg(com)));
    }
    ~PlainPort() {
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }
    PlainPort(const PlainPort&) = delete;
    PlainPort& operator=(const PlainPort&) = delete;

    bool Ok() const { return master_ >= 0; }
    QString SlavePath() const { return slavePath_; }
    // Everything that arrives within the time.
    QByteArray ReadFor(int ms) {
        QByteArray bytes;
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            pollfd fd{master_, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(deadline.remainingTime())) <= 0) continue;
            char buffer[256];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) continue;
            bytes.append(buffer, static_cast<qsizetype>(n));
            termios t{};
            speeds.insert(tcgetattr(master_, &t) == 0 ? cfgetospeed(&t) : B0);
        }
        return bytes;
    }
    std::set<speed_t> speeds;  // the line speeds bytes arrived at

  private:
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
};

// The R/W's ROM version request: STX 00 'O' 2 90 00 ETX sum CR.
const QByteArray kProbeFrame = QByteArray::fromHex("02004F02900003E60D");

TEST(CliStation, ThreeModulesInARowOnOnePortThenCtrlC) {
    CliRig rig;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("audit.jsonl"));
    const auto tool = rig.Start(StationArgs({"COM3"}) + QStringList{"--log-file", log});
    ASSERT_TRUE(tool->WaitForLine(QStringLiteral("COM3: waiting for a module"), kLineMs));

    // Each module is put in once the station waits for one, and taken away after its line.
    const struct {
        QStringList simArgs;
        const char* line;  // the start of the module's result line
    } modules[] = {
        {{}, "COM3  OK  M517H9  V1.02.000  "},
        {{QStringLiteral("--nak-erase"), QStringLiteral("1")}, "COM3  NG  M517H9  -  "},
        {{}, "COM3  OK  M517H9  V1.02.000  "},
    };
    std::vector<QJsonObject> reports;
    int oks = 0;
    for (size_t i = 0; i < std::size(modules); ++i) {
        SCOPED_TRACE(i);
        SimProcess& sim = rig.AddSim(3, modules[i].simArgs);
        ASSERT_TRUE(sim.Started());
        const QString line = QString::fromLatin1(modules[i].line);
        const int nth = line.contains(QLatin1String("  OK  ")) ? ++oks : 1;
        ASSERT_TRUE(tool->WaitForLine(line, kUpdateMs, nth)) << "no result line";
        reports.push_back(sim.Stop());
        ASSERT_TRUE(tool->WaitForLine(QStringLiteral("COM3: waiting for a module"), kLineMs,
                                      static_cast<int>(i) + 2));
    }
    tool->Signal(SIGINT);
    const CliRun run = tool->Finish(kLineMs);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1) << "an NG happened";

    // One line per module, the NG one with its reason.
    const QStringList results = ResultLines(run);
    ASSERT_EQ(results.size(), 3) << run.out.toStdString();
    EXPECT_TRUE(results[1].contains(QLatin1String("  error-response: "))) << results[1].toStdString();
    ExpectCounts(run, QStringLiteral("COM3"), 2, 1, 0);
    ExpectCounts(run, QStringLiteral("total"), 2, 1, 0);
    EXPECT_FALSE(run.out.contains('\a')) << "no bell into a pipe";

    // One update each: one erase series begun, and the good ones running the new firmware.
    for (size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Commands(reports[i], "ErasureSelection"), 1);
        EXPECT_EQ(reports[i][QStringLiteral("violation_count")].toInt(), 0);
    }
    EXPECT_EQ(reports[0][QStringLiteral("rom_version")].toString(), QStringLiteral("V1.02.000"));
    EXPECT_EQ(reports[2][QStringLiteral("rom_version")].toString(), QStringLiteral("V1.02.000"));

    // The audit trail: a line per module, as update writes it.
    QFile audit(log);
    ASSERT_TRUE(audit.open(QIODevice::ReadOnly));
    QStringList verdicts;
    for (const QByteArray& line : audit.readAll().split('\n'))
        if (!line.isEmpty())
            verdicts.append(QJsonDocument::fromJson(line).object()[QStringLiteral("result")].toString());
    EXPECT_EQ(verdicts, (QStringList{"OK", "NG", "OK"}));
}

// A module left in place answers every probe: it is not taken a second time. With --json the module and
// the summary come as JSON Lines.
TEST(CliStation, AModuleLeftInPlaceIsUpdatedOnce) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(4);
    ASSERT_TRUE(sim.Started());
    const auto tool = rig.Start(StationArgs({"COM4"}) + QStringList{"--json", "--skip-if-current"});
    ASSERT_TRUE(tool->WaitForLine(QStringLiteral("COM4: waiting until the module is taken away"), kUpdateMs));
    tool->WaitForLine(QStringLiteral("never printed"), 2500);  // several probe intervals
    tool->Signal(SIGINT);
    const CliRun run = tool->Finish(kLineMs);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();

    const QJsonObject report = sim.Stop();
    EXPECT_EQ(Commands(report, "ErasureSelection"), 1);
    EXPECT_EQ(Commands(report, "Restart"), 1);

    const QStringList lines = run.OutLines();
    ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
    const QJsonObject module = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    EXPECT_EQ(module[QStringLiteral("record")].toString(), QStringLiteral("module"));
    EXPECT_EQ(module[QStringLiteral("command")].toString(), QStringLiteral("station"));
    EXPECT_EQ(module[QStringLiteral("port")].toString(), QStringLiteral("COM4"));
    EXPECT_EQ(module[QStringLiteral("outcome")].toString(), QStringLiteral("OK"));
    EXPECT_EQ(module[QStringLiteral("skipped")], QJsonValue(false));
    EXPECT_EQ(module[QStringLiteral("rom_version_after")].toString(), QStringLiteral("V1.02.000"));
    const QJsonObject summary = QJsonDocument::fromJson(lines[1].toUtf8()).object();
    EXPECT_EQ(summary[QStringLiteral("record")].toString(), QStringLiteral("summary"));
    EXPECT_EQ(summary[QStringLiteral("exit_code")].toInt(), 0);
    EXPECT_EQ(summary[QStringLiteral("stopped_by")].toString(), QStringLiteral("SIGINT"));
    const QJsonObject total = summary[QStringLiteral("total")].toObject();
    EXPECT_EQ(total[QStringLiteral("ok")].toInt(), 1);
    EXPECT_EQ(total[QStringLiteral("ng")].toInt(), 0);
    const QJsonArray ports = summary[QStringLiteral("ports")].toArray();
    ASSERT_EQ(ports.size(), 1);
    EXPECT_EQ(ports[0].toObject()[QStringLiteral("port")].toString(), QStringLiteral("COM4"));
    EXPECT_EQ(ports[0].toObject()[QStringLiteral("ok")].toInt(), 1);
}

// Each port has its own worker: a module is taken on one port while the other is busy writing.
TEST(CliStation, TwoPortsWorkIndependently) {
    CliRig rig;
    const auto tool = rig.Start(StationArgs({"COM5", "COM6"}));
    ASSERT_TRUE(tool->WaitForLine(QStringLiteral("COM6: waiting for a module"), kLineMs));
    // A module that answers every frame late: COM5 stays busy for seconds.
    SimProcess& slow = rig.AddSim(5, {QStringLiteral("--reply-delay-ms"), QStringLiteral("6")});
    ASSERT_TRUE(slow.Started());
    ASSERT_TRUE(tool->WaitForLine(QStringLiteral("COM5: module found"), kLineMs));
    SimProcess& quick = rig.AddSim(6);
    ASSERT_TRUE(quick.Started());
    ASSERT_TRUE(tool->WaitForLine(QStringLiteral("COM6  OK  "), kUpdateMs));
    ASSERT_TRUE(tool->WaitForLine(QStringLiteral("COM5  OK  "), kUpdateMs));
    tool->Signal(SIGTERM);
    const CliRun run = tool->Finish(kLineMs);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();

    const QStringList results = ResultLines(run);
    ASSERT_EQ(results.size(), 2) << run.out.toStdString();
    EXPECT_TRUE(results[0].startsWith(QLatin1String("COM6  OK")))
        << "the quick module waited for the slow one";
    ExpectCounts(run, QStringLiteral("COM5"), 1, 0, 0);
    ExpectCounts(run, QStringLiteral("COM6"), 1, 0, 0);
    ExpectCounts(run, QStringLiteral("total"), 2, 0, 0);
    EXPECT_EQ(Commands(slow.Stop(), "ErasureSelection"), 1);
    EXPECT_EQ(Commands(quick.Stop(), "ErasureSelection"), 1);
}

// Without modules the station only probes: a free port gets the ROM version request at --speed and nothing
// else, a port not there is waited for, a port another process holds gets nothing and is named once.
// Ctrl-C ends it at once with nothing counted.
TEST(CliStation, IdleWaitsOnlyProbeAndEndAtOnce) {
    CliRig rig;
    PlainPort free(rig.ComDir(), 7);
    PlainPort held(rig.ComDir(), 8);
    ASSERT_TRUE(free.Ok() && held.Ok());
    LockRefusal refusal;
    std::optional<DeviceLock> lock = DeviceLock::Acquire(held.SlavePath(), DeviceNodeLock::Take, &refusal);
    ASSERT_TRUE(lock && lock->Held());
    const auto tool = rig.Start(StationArgs({"COM7", "COM8", "COM9"}) + QStringList{"--speed", "9600"});
    ASSERT_TRUE(tool->WaitForLine(QStringLiteral("COM9: waiting for a module"), kLineMs));
    ASSERT_TRUE(tool->WaitForLine(QStringLiteral("COM8: "), kLineMs));

    const QByteArray probes = free.ReadFor(3200);  // two probes at least: reply time and pause each
    EXPECT_EQ(free.speeds, (std::set<speed_t>{B9600}));
    EXPECT_GE(probes.size(), 2 * kProbeFrame.size());
    EXPECT_EQ(probes, kProbeFrame.repeated(probes.size() / kProbeFrame.size()))
        << probes.toHex().toStdString();
    EXPECT_TRUE(held.ReadFor(100).isEmpty());

    tool->Signal(SIGINT);
    const CliRun run = tool->Finish(3000);
    ASSERT_TRUE(run.finished) << "the waits did not end";
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(LinesStarting(run.ErrLines(), QStringLiteral("COM8: ")).size(), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("is in use by process")) << run.err.toStdString();
    for (const char* port : {"COM7", "COM8", "COM9", "total"})
        ExpectCounts(run, QLatin1String(port), 0, 0, 0);
    EXPECT_TRUE(held.ReadFor(100).isEmpty()) << "the held port was written";
}

// A COMn whose link in the directory of links appears only after the start (a simulator, an adapter's udev
// link) is found there, also beside a device path, and the module's records name it by that link, not by
// the number's own device (/dev/ttyUSB8 for COM41).
TEST(CliStation, AComLinkThatAppearsLaterIsUsedAndRecordedByItsName) {
    const struct {
        const char* name;
        bool besideADevicePath;
    } cases[] = {{"alone", false}, {"beside a device path", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CliRig rig;
        PlainPort other(rig.ComDir(), 50);
        ASSERT_TRUE(other.Ok());
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("audit.jsonl"));
        const QStringList ports =
            c.besideADevicePath ? QStringList{"COM41", other.SlavePath()} : QStringList{"COM41"};
        const auto tool = rig.Start(StationArgs(ports) + QStringList{"--json", "--log-file", log});
        ASSERT_TRUE(tool->WaitForLine(QStringLiteral("COM41: waiting for a module"), kLineMs));
        SimProcess& sim = rig.AddSim(41);
        ASSERT_TRUE(sim.Started());
        const bool updated = tool->WaitForLine(QStringLiteral("{"), kUpdateMs);
        tool->Signal(SIGINT);
        const CliRun run = tool->Finish(kLineMs);
        ASSERT_TRUE(updated) << "the module behind the new link was not found" << run.err.toStdString();

        const QString link = QDir(rig.ComDir()).absoluteFilePath(QStringLiteral("COM41"));
        const QJsonObject module = QJsonDocument::fromJson(run.OutLines().value(0).toUtf8()).object();
        EXPECT_EQ(module[QStringLiteral("outcome")].toString(), QStringLiteral("OK"))
            << run.err.toStdString();
        EXPECT_EQ(module[QStringLiteral("port")].toString(), QStringLiteral("COM41"));
        EXPECT_EQ(module[QStringLiteral("device")].toString(), link);
        QFile audit(log);
        ASSERT_TRUE(audit.open(QIODevice::ReadOnly));
        const QJsonObject line = QJsonDocument::fromJson(audit.readAll().split('\n').value(0)).object();
        EXPECT_EQ(line[QStringLiteral("port")].toString(), QStringLiteral("COM41"));
        EXPECT_EQ(line[QStringLiteral("device")].toString(), link);
        EXPECT_EQ(sim.Stop()[QStringLiteral("rom_version")].toString(), QStringLiteral("V1.02.000"));
    }
}

// Ctrl-C while a module is written: the update stops where update stops (the program series gets its end
// frame), its NG line says so, and the station ends with 1 rather than the signal's status.
TEST(CliStation, CtrlCDuringAWriteStopsItSafelyAndCountsItNg) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(3,
                                 {QStringLiteral("--restart-ms"), QStringLiteral("10"),
                                  QStringLiteral("--page-program-us"), QStringLiteral("15000")},
                                 true);
    ASSERT_TRUE(sim.Started());
    const auto tool = rig.Start(StationArgs({"COM3", "COM4"}) + QStringList{"--debug", "--tx-log"});
    ASSERT_TRUE(tool->WaitForLine(QStringLiteral("COM3: TX: 43"), kUpdateMs)) << "the write never began";
    tool->Signal(SIGINT);
    const CliRun run = tool->Finish(kUpdateMs);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    const QStringList results = ResultLines(run);
    ASSERT_EQ(results.size(), 1) << run.out.toStdString();
    EXPECT_TRUE(results[0].contains(QLatin1String("  interrupted: stopped by SIGINT")))
        << results[0].toStdString();
    EXPECT_TRUE(
        run.err.contains("To recover: power-cycle the R/W, then run: vk6update-cli update --rewrite "
                         "--port COM3 "))
        << run.err.toStdString();
    ExpectCounts(run, QStringLiteral("COM3"), 0, 1, 0);
    ExpectCounts(run, QStringLiteral("COM4"), 0, 0, 0);
    const QJsonObject report = sim.Stop();
    EXPECT_EQ(Commands(report, "ProgramEnd"), 1) << "the program series was left open";
    EXPECT_EQ(report[QStringLiteral("violation_count")].toInt(), 0);
}

// An image every module would refuse ends the station before any port is probed.
TEST(CliStation, ARefusedImageEndsItBeforeAnyProbe) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(3);
    ASSERT_TRUE(sim.Started());
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("empty.hex"));
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(":00000001FF\n");  // the end record only: no data for the ROM
    file.close();
    const CliRun run = rig.Run(StationArgs({"COM3"}) + QStringList{"--image", image, "--json"}, {}, kLineMs);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    const QJsonObject json = run.Json();
    EXPECT_EQ(json[QStringLiteral("record")].toString(), QStringLiteral("summary"));
    EXPECT_EQ(json[QStringLiteral("failure_reason")].toString(), QStringLiteral("image-no-data"));
    EXPECT_TRUE(run.err.contains("no port was probed")) << run.err.toStdString();
    EXPECT_EQ(sim.Stop()[QStringLiteral("frames")].toInt(), 0);
}

}  // namespace

// A module that needed retries says so on its line, after the time: the line supervisor's first sign of a
// cable getting worse. One that did not keeps the line it always had.
TEST(StationLine, NamesTheRetriesOfAModuleThatNeededThem) {
    UpdateJobResult r;
    r.ok = true;
    r.module = QStringLiteral("M517H9");
    r.romVersionAfter = QStringLiteral("V1.02.000");
    r.elapsedMs = 6400;
    EXPECT_EQ(StationLine(QStringLiteral("COM3"), r), QStringLiteral("COM3  OK  M517H9  V1.02.000  6.4 s"));
    r.retries.Add(RetryCause::PageAcknowledgement);
    r.retries.Add(RetryCause::BootReply);
    EXPECT_EQ(StationLine(QStringLiteral("COM3"), r),
              QStringLiteral("COM3  OK  M517H9  V1.02.000  6.4 s  retries 2"));
}
