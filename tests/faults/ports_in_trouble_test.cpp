// Ports in trouble: held by another program, taken away mid-run, or not permitted. Each run ends by itself
// with the open-failure message or NG, never a hang, a busy loop or a crash, and the module is fine after.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <atomic>

#include "tests/support/sim_update_rig.h"
#include "writer/port/device_lock.h"
#include "writer/port/port_access_advice.h"
#include "writer/port/port_access_hint.h"

namespace {

constexpr qint64 kRunBoundMs = 120000;  // hang guard only

QString OpenFailure(int com) {
    return QStringLiteral("COM%1がオープン出来ません!!\n\n  ポート及びパラメータ設定を再確認してください。")
        .arg(com);
}

QString OwnerName(uid_t uid) {
    const struct passwd* user = ::getpwuid(uid);
    return user ? QString::fromLocal8Bit(user->pw_name) : QString::number(uid);
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The probe helper's whole update on COM kSimCom, as the given user when this test runs as root: its
// message box texts and its outcome line.
struct ProbeRun {
    bool finished = false;
    QStringList messages;
    QStringList log;
    QString outcome;
};

ProbeRun RunProbeUpdate(bool asNobody) {
    QProcess probe;
    if (asNobody) {
        // The device lock fails closed: nobody needs a lock directory it may write, as /run/lock is for
        // every user. This process's own one is shared with it.
        if (::chmod(QFile::encodeName(qEnvironmentVariable(kLockDirVar)).constData(), 01777) != 0) return {};
        probe.setChildProcessModifier([] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        });
    }
    probe.start(QStringLiteral(VK6_PORT_PROBE), {QStringLiteral("update"), QString::number(kSimCom)});
    ProbeRun run;
    run.finished = probe.waitForFinished(kRunBoundMs);
    if (!run.finished) probe.kill();
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        if (line.startsWith("message "))
            run.messages << QString::fromUtf8(QByteArray::fromBase64(line.mid(8)));
        if (line.startsWith("log ")) run.log << QString::fromUtf8(QByteArray::fromBase64(line.mid(4)));
        if (line.startsWith("outcome ")) run.outcome = QString::fromLatin1(line);
    }
    return run;
}

TEST(PortsInTrouble, APortHeldByAnotherProgramIsNotOpenedAndNothingIsSent) {
    SimUpdateRig rig;
    // Another program holds the port the way QSerialPort does: open, with the terminal's exclusive mode
    // (TIOCEXCL). Root is exempt from that mode, so when the test runs as root the tool runs as nobody,
    // who may reach the COM link and the pty (opened up for it) but meets the exclusive mode like any
    // technician's account.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chmod(rig.dir.path().toLocal8Bit().constData(), 0755), 0);
        ASSERT_EQ(::chmod(rig.sim->slavePath().c_str(), 0666), 0);
    }
    QProcess holder;
    holder.start(QStringLiteral(VK6_PORT_PROBE),
                 {QStringLiteral("hold"), QString::fromStdString(rig.sim->slavePath())});
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("held"));

    const ProbeRun held = RunProbeUpdate(root);
    ASSERT_TRUE(held.finished) << "the run must end by itself";
    ASSERT_EQ(held.messages.size(), 1);
    // The port is in use, not broken: the box says so, and the advice is to close the other program rather
    // than to check the connection; the reason line says the same.
    const QString inUse = QStringLiteral("COM%1 (%2) は他のプロセスが使用中です。")
                              .arg(kSimCom)
                              .arg(QString::fromStdString(rig.sim->slavePath()));
    EXPECT_EQ(held.messages[0], QStringLiteral("COM%1がオープン出来ません!!\n\n  ").arg(kSimCom) + inUse);
    EXPECT_FALSE(held.messages[0].contains(QStringLiteral("権限")))
        << "no permission hint: access is allowed";
    const QStringList ending =
        PortInUseAdvice() + QStringList{QStringLiteral("原因: COM%1: ").arg(kSimCom) + inUse};
    ASSERT_GE(held.log.size(), ending.size());
    EXPECT_EQ(held.log.mid(held.log.size() - ending.size()), ending) << held.log.join(u'\n').toStdString();
    EXPECT_EQ(held.outcome, QStringLiteral("outcome NG stage 0"));
    EXPECT_TRUE(rig.sim->frameLog().empty()) << "nothing reached the module";

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));
    const ProbeRun free = RunProbeUpdate(root);
    EXPECT_EQ(free.outcome, QStringLiteral("outcome ok stage 0"))
        << "free again once the other program let go";
    EXPECT_TRUE(rig.FlashBelowCrcEndEqualsImage());
}

struct VanishCase {
    const char* name;
    const char* frame;  // the module goes away as it receives the count-th of these, before answering it
    size_t count;
    FailureStage stage;
};

TEST(PortsInTrouble, APortThatVanishesMidRunEndsInNgWithoutBusyWaiting) {
    const VanishCase cases[] = {
        {"during the boot preparation", "DeviceSelection", 1, FailureStage::None},
        {"during the ID check", "ProgramEraseStateTransition", 1, FailureStage::IdCheck},
        {"during the erase", "BlockErasureByAddress", 4, FailureStage::Erase},
        {"during the write", "Program256Bytes", 30, FailureStage::Write},
        {"during the verify", "Checksum", 1, FailureStage::Verify},
        // The restart went out; the port cannot be opened again for the version read-back.
        {"at the restart", "Restart", 1, FailureStage::RomVersion},
    };
    for (const VanishCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimUpdateRig rig;
        std::atomic<double> cpuAtVanish{-1};
        QElapsedTimer sinceVanish;
        size_t seen = 0;
        // The simulator itself pulls the plug on the command: no thread races the run on a busy machine.
        rig.sim->setFrameHook([&](const vk6sim::FrameRecord& frame) {
            if (frame.name != c.frame || ++seen != c.count) return false;
            sinceVanish.start();
            cpuAtVanish = CpuSeconds();
            return true;  // the pty master closes and the COM link goes, the command unanswered
        });
        QElapsedTimer timer;
        timer.start();
        const UpdateOutcome outcome = rig.Update();
        const double cpuAtEnd = CpuSeconds();
        EXPECT_LT(timer.elapsed(), kRunBoundMs);
        ASSERT_GE(cpuAtVanish.load(), 0.0) << "the run ended before the module went away";
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.stage, c.stage);
        EXPECT_EQ(rig.ui.outcome, QStringLiteral("NG"));
        // The advice, then the reason: the port went away (or, after the restart, did not open again).
        const QStringList ending = FailureAdvice(c.stage) + QStringList{FailureReasonLine(outcome.failure)};
        EXPECT_EQ(rig.log.lines.mid(rig.log.lines.size() - ending.size()), ending);
        const QLatin1String reason(LinkFailureToken(outcome.failure.kind));
        EXPECT_TRUE(reason == QLatin1String("port-lost") || reason == QLatin1String("port-open"))
            << reason.data() << ": " << outcome.failure.detail.English().toStdString();
        // Waiting for a device that is gone must sleep, not spin: the CPU time after the loss stays well
        // below the time that passed (generous: a spinning wait uses all of it).
        const double wall = double(sinceVanish.elapsed()) / 1000.0;
        EXPECT_LT(cpuAtEnd - cpuAtVanish.load(), 0.5 * wall + 0.5) << "wall " << wall << " s";
        EXPECT_FALSE(rig.controller->PortIsOpen());

        // The device returns: the module is updated (re-write mode when its firmware was left damaged).
        rig.RestartSimulator(vk6sim::SimConfig{});
        rig.controller->SetReWriteMode(rig.sim->mode() == vk6sim::Mode::BootProgram);
        EXPECT_TRUE(rig.Update().ok);
        EXPECT_TRUE(rig.FlashBelowCrcEndEqualsImage());
    }
}

TEST(PortsInTrouble, APortWithoutPermissionNamesAGroupOnlyWhenJoiningItHelps) {
    const bool root = ::geteuid() == 0;
    const struct {
        const char* what;
        mode_t mode;
        gid_t group;  // root only: the group the pty is given
        bool joinGroup;
    } cases[] = {
        // Root may open anything: the probe runs as nobody, who may reach the COM link but not use the pty.
        {"its group may read and write", 0660, 20, true},
        {"only its owner may", 0600, 0, false},
        {"its group may write but not read", 0620, 20, false},
        {"root's group may read and write", 0660, 0, false},
    };
    for (const auto& c : cases) {
        // Not root: the user's own pty, closed to everyone (the user is in its group already).
        if (!root && c.mode != 0600) continue;
        SCOPED_TRACE(c.what);
        SimUpdateRig rig;
        const QByteArray slave = QByteArray::fromStdString(rig.sim->slavePath());
        struct stat before {};
        ASSERT_EQ(::stat(slave.constData(), &before), 0);
        if (root) {
            ASSERT_EQ(::chmod(rig.dir.path().toLocal8Bit().constData(), 0755), 0);
            ASSERT_EQ(::chown(slave.constData(), static_cast<uid_t>(-1), c.group), 0);
            ASSERT_EQ(::chmod(slave.constData(), c.mode), 0);
        } else {
            ASSERT_EQ(::chmod(slave.constData(), 0), 0);
        }
        struct stat info {};
        ASSERT_EQ(::stat(slave.constData(), &info), 0);
        const ProbeRun run = RunProbeUpdate(root);
        if (!root) ::chmod(slave.constData(), before.st_mode & 07777);
        ASSERT_TRUE(run.finished) << "the run must end by itself";
        const struct group* owner = ::getgrgid(info.st_gid);
        ASSERT_NE(owner, nullptr);
        const QString group = QString::fromLocal8Bit(owner->gr_name);
        ASSERT_EQ(run.messages.size(), 1) << "one port: said once, not once per speed";
        const QString& message = run.messages[0];
        EXPECT_TRUE(message.startsWith(OpenFailure(kSimCom))) << "the usual message comes first";
        EXPECT_EQ(message.contains(QStringLiteral("「%1」").arg(group)), c.joinGroup)
            << message.toStdString();
        EXPECT_EQ(message.contains(QStringLiteral("usermod")), c.joinGroup) << message.toStdString();
        // Otherwise the device as `ls -l` shows it, for the administrator.
        EXPECT_EQ(
            message.contains(
                QStringLiteral("%1 %2:%3）").arg(ModeText(info.st_mode), OwnerName(info.st_uid), group)),
            !c.joinGroup)
            << message.toStdString();
        EXPECT_EQ(run.outcome, QStringLiteral("outcome NG stage 0"));
        EXPECT_TRUE(rig.sim->frameLog().empty());
    }
}

TEST(PortsInTrouble, NoHintWhenAccessIsAllowedOrTheDeviceIsMissing) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ttyFake"));
    QFile(file).open(QIODevice::WriteOnly);
    const struct {
        QString device;
    } cases[] = {{file}, {dir.filePath(QStringLiteral("missing"))}, {QString()}};
    for (const auto& c : cases) EXPECT_EQ(PortAccessHint(c.device), QString()) << c.device.toStdString();
}

}  // namespace
