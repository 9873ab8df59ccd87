// One module, one process: every name of a device leads to one lock, which binds root too and any lock
// directory. Two names of one device on one command line are a usage error before any byte; a second run on
// a device in use is refused at once naming the first, whose update goes on unharmed; the lock of a run that
// is gone is taken over; a lock that cannot be taken refuses the port with the reason before any byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "cli/port_plan.h"
#include "tests/cli/cli_rig.h"
#include "tests/support/dead_pid.h"
#include "writer/port/device_lock.h"
#include "writer/update/update_run.h"

using namespace clitest;

namespace {

constexpr int kCom = 5;
constexpr int kHangGuardMs = 60000;

// The names one module's device goes by in a test.
struct DeviceNames {
    QString slave;   // the pty itself
    QString comDir;  // where its COMn link is
    QString other;   // a link of its own elsewhere, as /dev/serial/by-id/... beside /dev/ttyUSB0
};

// A second name for a device, in a directory of its own.
class OtherName {
  public:
    explicit OtherName(const QString& device) { QFile::link(device, Path()); }
    QString Path() const { return dir_.filePath(QStringLiteral("usb-VK6_RW-if00-port0")); }

  private:
    QTemporaryDir dir_;
};

QString LockFileOf(const QString& device) {
    return QDir(CliRig::LockDir()).filePath(LockFileName(RealDevicePath(device)));
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(CliDeviceLock, TwoNamesOfOneDeviceAreAUsageErrorBeforeAnyByte) {
    const struct {
        const char* name;
        const char* command;
        std::function<QStringList(const DeviceNames&)> ports;
    } cases[] = {
        {"COMn and its pty", "update",
         [](const DeviceNames& n) {
             return QStringList{"COM5", n.slave};
         }},
        {"the pty and COMn", "scan",
         [](const DeviceNames& n) {
             return QStringList{n.slave, "COM5"};
         }},
        {"COMn and another link to its pty", "update",
         [](const DeviceNames& n) {
             return QStringList{"COM5", n.other};
         }},
        {"two links to one pty", "scan",
         [](const DeviceNames& n) {
             return QStringList{QDir(n.comDir).filePath("COM5"), n.other};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CliRig rig;
        SimProcess& sim = rig.AddSim(kCom);
        ASSERT_TRUE(sim.Started());
        const OtherName other(sim.SlavePath());
        const QStringList ports = c.ports({sim.SlavePath(), rig.ComDir(), other.Path()});
        QStringList args{QString::fromLatin1(c.command)};
        if (args[0] == QLatin1String("update")) args << FastUpdateArgs();
        for (const QString& port : ports) args << QStringLiteral("--port") << port;

        const CliRun run = rig.Run(args, {}, kHangGuardMs);
        const QJsonObject report = sim.Stop();
        EXPECT_EQ(run.exitCode, 2) << run.err.constData();
        EXPECT_TRUE(run.ErrLines().value(0).startsWith(
            QStringLiteral("vk6update-cli: --port: %1 and %2 are the same device (").arg(ports[0], ports[1])))
            << run.err.constData();
        EXPECT_EQ(report[QStringLiteral("bytes_received")].toInt(-1), 0) << "nothing reached the module";
    }
}

// The fixed devices behind COM numbers, whether or not this machine has them (no link overrides them here).
TEST(CliDeviceLock, AFixedDeviceAndItsComNumberAreOneDevice) {
    const QByteArray comDir = qgetenv("VK6_COM_DIR");
    qunsetenv("VK6_COM_DIR");
    const struct {
        QStringList given;
        bool refused;
    } cases[] = {
        {{"COM1", "/dev/ttyS0"}, true},
        {{"/dev/ttyUSB0", "COM33"}, true},
        {{"COM66", "/dev/ttyACM1"}, true},
        {{"COM1", "/dev/ttyS1"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.join(QLatin1Char(' ')).toStdString());
        QString error;
        const std::optional<PortPlan> plan = PortPlan::Make(c.given, &error);
        EXPECT_EQ(!plan, c.refused);
        if (c.refused) {
            EXPECT_EQ(error, QStringLiteral("--port: %1 and %2 are the same device (%3)")
                                 .arg(c.given[0], c.given[1],
                                      c.given[0].startsWith(QLatin1Char('/')) ? c.given[0] : c.given[1]));
        }
        qunsetenv("VK6_COM_DIR");  // a plan with a device path names its own link directory
    }
    if (!comDir.isNull()) qputenv("VK6_COM_DIR", comDir);
}

TEST(CliDeviceLock, ASecondRunOnADeviceInUseIsRefusedAtOnceNamingTheFirstWhoseUpdateGoesOn) {
    CliRig rig;
    // A module with real wire and device timing: its update lasts long enough to be met by other runs.
    SimProcess& sim = rig.AddSim(kCom, {}, true);
    ASSERT_TRUE(sim.Started());
    const OtherName other(sim.SlavePath());
    const bool root = ::geteuid() == 0;
    if (root) {
        // nobody may reach the COM link, the pty and the lock directory, as a technician's account may the
        // machine's: only the lock stands in its way (the terminal's exclusive mode says just "cannot open").
        ASSERT_EQ(::chmod(QFile::encodeName(rig.ComDir()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(sim.SlavePath()).constData(), 0666), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(CliRig::LockDir()).constData(), 01777), 0);
    }
    const auto update = rig.Start({"update", "--port", "COM5", "--json"});
    ASSERT_TRUE(update->Started());
    ASSERT_TRUE(update->WaitForLine(QStringLiteral("Find VK6 R/W"), kHangGuardMs))
        << "the update found no module";

    // Lock directories of their own: another user's settings, or root's /run/lock beside a user's runtime
    // directory. The lock files there know nothing of the update's.
    QTemporaryDir ownLocks;
    QTemporaryDir nobodysLocks;
    ASSERT_EQ(::chmod(QFile::encodeName(nobodysLocks.path()).constData(), 01777), 0);
    const QString ownLockDir = QStringLiteral("VK6_LOCK_DIR=") + ownLocks.path();
    const QString nobodysLockDir = QStringLiteral("VK6_LOCK_DIR=") + nobodysLocks.path();
    const struct {
        const char* name;
        QStringList args;
        bool asNobody;
        QStringList environment;
    } seconds[] = {
        {"the pty by its path", {"rom-version", "--port", sim.SlavePath()}, false, {}},
        {"the same COMn", {"rom-version", "--port", "COM5", "--json"}, false, {}},
        {"another link to the pty", {"scan", "--port", other.Path()}, false, {}},
        {"the pty, as an unprivileged user", {"rom-version", "--port", sim.SlavePath()}, root, {}},
        {"the same COMn, with a lock directory of its own",
         {"rom-version", "--port", "COM5"},
         false,
         {ownLockDir}},
        {"another link, with a lock directory of its own",
         {"scan", "--port", other.Path()},
         false,
         {ownLockDir}},
        {"the pty, as an unprivileged user with a lock directory of its own",
         {"rom-version", "--port", sim.SlavePath()},
         root,
         {nobodysLockDir}},
    };
    for (const auto& second : seconds) {
        SCOPED_TRACE(second.name);
        const CliRun run = rig.Start(second.args, second.environment, second.asNobody)->Finish(kHangGuardMs);
        ASSERT_TRUE(update->Running()) << "the update ended before the second run met it";
        EXPECT_EQ(run.exitCode, 1) << run.err.constData();
        EXPECT_TRUE(run.err.contains(
            QStringLiteral("(%1) はプロセス %2 (").arg(sim.SlavePath()).arg(update->Pid()).toUtf8()))
            << run.err.constData();
        EXPECT_TRUE(run.err.contains("がオープン出来ません!!")) << run.err.constData();
    }

    const CliRun run = update->Finish(kHangGuardMs);
    const QJsonObject report = sim.Stop();
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(report[QStringLiteral("rom_version")].toString(), QStringLiteral("V1.02.000"));
    // Every byte the module received came from the update.
    EXPECT_EQ(report[QStringLiteral("bytes_received")].toInteger(),
              run.Json()[QStringLiteral("bytes_sent")].toInteger());
}

TEST(CliDeviceLock, TheLockOfARunThatIsGoneDoesNotBlockTheNext) {
    const struct {
        const char* name;
        // Leaves the device's lock behind; returns the PID the lock file names.
        std::function<qint64(const CliRig&, const QString& slave)> leave;
    } cases[] = {
        {"a lock file naming a dead process",
         [](const CliRig&, const QString& slave) {
             const qint64 pid = DeadPid();
             QFile file(LockFileOf(slave));
             if (file.open(QIODevice::WriteOnly)) file.write(QByteArray::number(pid) + '\n');
             return pid;
         }},
        {"a run killed while it held the port",
         [](const CliRig& rig, const QString&) {
             // The scan tries 19200 bit/s first; the module answers at 115200 only, so it is untouched.
             const auto scan = rig.Start({"scan", "--port", "COM5", "--debug", "--tx-log"});
             if (!scan->WaitForLine(QStringLiteral("TX:"), kHangGuardMs)) return qint64{0};
             scan->Kill();
             return scan->Pid();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CliRig rig;
        SimProcess& sim = rig.AddSim(kCom, {"--speed", "115200"}, true);
        ASSERT_TRUE(sim.Started());
        const qint64 pid = c.leave(rig, sim.SlavePath());
        ASSERT_NE(pid, 0);
        ASSERT_EQ(ReadAll(LockFileOf(sim.SlavePath())), QByteArray::number(pid) + '\n')
            << "the lock file is left behind";

        const CliRun run = rig.Run({"rom-version", "--port", "COM5", "--speed", "115200"}, {}, kHangGuardMs);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_TRUE(run.OutLines().contains(QStringLiteral("ROM Verision : V1.01.000")))
            << run.out.constData();
        EXPECT_FALSE(QFile::exists(LockFileOf(sim.SlavePath()))) << "released at the end of the run";
    }
}

TEST(CliDeviceLock, ALockThatCannotBeTakenRefusesThePortWithTheReasonBeforeAnyByte) {
    QTemporaryDir dir;
    const QString nowhere = dir.filePath(QStringLiteral("nowhere"));
    QTemporaryDir readOnlyLocks;  // root's, not writable by others
    ASSERT_EQ(::chmod(QFile::encodeName(readOnlyLocks.path()).constData(), 0755), 0);
    const bool root = ::geteuid() == 0;
    const struct {
        const char* name;
        QStringList environment;
        bool asNobody;   // root ignores permissions: the unwritable directory needs another user
        bool plantLink;  // a dangling link at the lock file's path in the lock directory
        // The reason after "COM5 (<pty>) cannot be locked: ", given the lock file's path.
        std::function<QString(const QString& lockFile)> reason;
    } cases[] = {
        {"a dangling link at the lock file's path",
         {},
         false,
         true,
         [](const QString& lockFile) {
             return lockFile + QStringLiteral(" is a symbolic link (not followed)");
         }},
        {"a lock directory that does not exist",
         {QStringLiteral("VK6_LOCK_DIR=/nonexistent")},
         false,
         false,
         [](const QString& lockFile) {
             return QStringLiteral("/nonexistent/") + QFileInfo(lockFile).fileName() +
                    QStringLiteral(": No such file or directory");
         }},
        {"a lock directory this user may not write",
         {QStringLiteral("VK6_LOCK_DIR=") + readOnlyLocks.path()},
         true,
         false,
         [&](const QString& lockFile) {
             return QDir(readOnlyLocks.path()).filePath(QFileInfo(lockFile).fileName()) +
                    QStringLiteral(": Permission denied");
         }},
    };
    for (const auto& c : cases) {
        if (c.asNobody && !root) continue;  // this user is the one that may not write there
        SCOPED_TRACE(c.name);
        CliRig rig;
        SimProcess& sim = rig.AddSim(kCom);
        ASSERT_TRUE(sim.Started());
        if (c.asNobody) {  // nobody may reach the COM link and open the pty: only the lock is in the way
            ASSERT_EQ(::chmod(QFile::encodeName(rig.ComDir()).constData(), 0755), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(sim.SlavePath()).constData(), 0666), 0);
        }
        const QString lockFile = LockFileOf(sim.SlavePath());
        if (c.plantLink) {
            ASSERT_TRUE(QFile::link(nowhere, lockFile));
        }

        const CliRun run = rig.Start(QStringList{"update", "--port", "COM5", "--json"} + FastUpdateArgs(),
                                     c.environment, c.asNobody)
                               ->Finish(kHangGuardMs);
        const QJsonObject report = sim.Stop();
        EXPECT_EQ(run.exitCode, 1) << run.err.constData();
        const QJsonObject json = run.Json();
        EXPECT_EQ(json[QStringLiteral("failure_reason")].toString(), QStringLiteral("port-open"));
        const QString refusal = QStringLiteral("COM5 (%1) cannot be locked: %2.")
                                    .arg(RealDevicePath(sim.SlavePath()), c.reason(lockFile));
        EXPECT_EQ(json[QStringLiteral("failure_detail")].toString(), QStringLiteral("COM5: ") + refusal);
        // The operator reads it in the run's language.
        const QString shown = QStringLiteral("COM5 (%1) をロックできません: %2。")
                                  .arg(RealDevicePath(sim.SlavePath()), c.reason(lockFile));
        EXPECT_TRUE(run.err.contains(shown.toUtf8())) << run.err.constData();
        EXPECT_EQ(report[QStringLiteral("bytes_received")].toInt(-1), 0) << "something reached the module";
        if (c.plantLink) {
            EXPECT_EQ(QFileInfo(lockFile).symLinkTarget(), nowhere) << "the planted link was replaced";
            EXPECT_FALSE(QFile::exists(nowhere)) << "the planted link was followed";
            QFile::remove(lockFile);
        }
    }
}

// Another program holds the port (here this test, with the tool's own lock, as a second run would): the
// tool says who, in the run's language, and advises closing that program, never checking the connection.
// Re-write mode opens no reader firmware first, so there its update itself meets the port and gives the
// update's advice; an ordinary update's scan says it after "not found".
TEST(CliDeviceLock, AHeldPortIsAdvisedAsHeldNotAsAConnectionProblem) {
    const struct {
        const char* name;
        QStringList args;
        bool english;
    } cases[] = {
        {"re-write mode", {"--rewrite"}, false},
        {"re-write mode in English", {"--rewrite", "--lang", "en"}, true},
        {"the scan", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CliRig rig;
        SimProcess& sim = rig.AddSim(kCom);
        ASSERT_TRUE(sim.Started());
        LockRefusal unused;
        const std::optional<DeviceLock> held =
            DeviceLock::Acquire(sim.SlavePath(), DeviceNodeLock::Take, &unused);
        ASSERT_TRUE(held && held->Held());

        const CliRun run =
            rig.Run(QStringList{"update", "--port", "COM5", "--json"} + FastUpdateArgs() + c.args);
        EXPECT_EQ(run.exitCode, 1) << run.err.constData();
        const QJsonObject json = run.Json();
        EXPECT_EQ(json[QStringLiteral("failure_reason")].toString(), QStringLiteral("port-open"));
        const QString port = QStringLiteral("COM5 (%1)").arg(RealDevicePath(sim.SlavePath()));
        const qint64 pid = QCoreApplication::applicationPid();
        EXPECT_EQ(json[QStringLiteral("failure_detail")].toString(),
                  QStringLiteral("COM5: %1 is in use by process %2 (vk6cli_tests).").arg(port).arg(pid));
        const QString inUse =
            c.english ? QStringLiteral("%1 is in use by process %2 (vk6cli_tests).").arg(port).arg(pid)
                      : QStringLiteral("%1 はプロセス %2 (vk6cli_tests) が使用中です。").arg(port).arg(pid);
        const QStringList log = run.ErrLines();
        ASSERT_GE(log.size(), 3);
        EXPECT_EQ(log.last(),
                  (c.english ? QStringLiteral("Reason: COM5: ") : QStringLiteral("原因: COM5: ")) + inUse);
        if (c.args.contains(QStringLiteral("--rewrite"))) {
            const QString advice =
                c.english ? QStringLiteral(
                                "Another program holds the port. Close that program (another run of this "
                                "tool included) or name another port.")
                          : QStringLiteral(
                                "ポートは他のプログラムが使用中です。そのプログラム（別に起動したこのツールを"
                                "含む）を終了するか、別のポートを指定してください。");
            EXPECT_EQ(log[log.size() - 3], advice) << run.err.constData();
            EXPECT_TRUE(log[log.size() - 2].contains(QStringLiteral("vk6update-cli update ")))
                << run.err.constData();
        } else {
            EXPECT_TRUE(log.contains(PortInUseLine())) << run.err.constData();
        }
        for (const char* connection : {"R/Wの接続、設定を確認してください。", "R/Wの接続を確認してください。",
                                       "Check the R/W's connection"})
            EXPECT_FALSE(run.err.contains(connection)) << run.err.constData();
        EXPECT_EQ(sim.Stop()[QStringLiteral("bytes_received")].toInt(-1), 0)
            << "something reached the module";
    }
}

}  // namespace
