// Ports are named as the user gave them: a COMn with nothing behind it says so and names the link it looked
// for; a device path never shows the COM number or the link the run made for it, in any line or field.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

#include "tests/cli/cli_rig.h"
#include "writer/port/device_lock.h"

using namespace clitest;

namespace {

// Upper bound for one run, half of Finish's default. A run still going after it is killed and
// reports exit code -1, so a hang fails the check for status 1 instead of blocking the suite.
constexpr int kHangGuardMs = 60000;

// No simulator is added, so the rig's COM directory holds no COM99 link and the open fails at name
// lookup.
TEST(CliPortNames, AComPortWithNothingBehindItSaysItDoesNotExistNamingTheLink) {
    CliRig rig;
    const QString link = QDir(rig.ComDir()).absoluteFilePath(QStringLiteral("COM99"));
    const struct {
        const char* name;
        const char* command;
        // NAME=value pairs that CliRig::Start inserts after the clean environment, so they win.
        // "VK6_COM_DIR=" sets an empty value, and the expected message treats that as not set.
        QStringList environment;
        QString detail;
    } cases[] = {
        {"update, no link", "update", {}, "COM99: the port does not exist: there is no link " + link},
        {"scan, no link", "scan", {}, "COM99: the port does not exist: there is no link " + link},
        {"update, no directory of links",
         "update",
         {QStringLiteral("VK6_COM_DIR=")},
         QStringLiteral(
             "COM99: the port does not exist: no device stands for COM99 (VK6_COM_DIR is not set)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run =
            rig.Run({QLatin1String(c.command), "--port", "COM99", "--json"}, c.environment, kHangGuardMs);
        EXPECT_EQ(run.exitCode, 1) << run.err.constData();
        const QJsonObject json = run.Json();
        EXPECT_EQ(json[QStringLiteral("failure_reason")].toString(), QStringLiteral("port-open"));
        EXPECT_EQ(json[QStringLiteral("failure_detail")].toString(), c.detail);
        EXPECT_FALSE(run.err.contains("Is a directory")) << run.err.constData();
    }
}

TEST(CliPortNames, ADevicePathIsNeverNamedByItsRunNumberOrItsLink) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(6);
    ASSERT_TRUE(sim.Started());
    QTemporaryDir dir;
    // The second case takes the lock inside this test process, so the refusal has to name this
    // process's own number.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const struct {
        const char* name;
        QString port;
        // Makes the port fail to open; the returned object lives as long as the run.
        std::function<std::shared_ptr<void>()> spoil;
        // Only the start of the failure detail: the text after the last colon or bracket is not
        // compared. arg() replaces each %1, so the given path must appear in all three places.
        QString detail;
    } cases[] = {
        {"a device whose lock cannot be taken", sim.SlavePath(),
         [&] {
             // The name is built from the resolved device path and the directory is the one the
             // child inherits, so the run meets this entry when it goes to lock the device.
             const QString lockFile =
                 QDir(CliRig::LockDir()).filePath(LockFileName(RealDevicePath(sim.SlavePath())));
             // The target is never created, which leaves a dangling link under the lock's name.
             QFile::link(dir.filePath(QStringLiteral("nowhere")), lockFile);
             // A shared_ptr calls its deleter even for a null pointer, so the link goes when the
             // case ends. Left behind, it would also spoil the next case, which locks the same
             // device.
             return std::shared_ptr<void>(nullptr, [lockFile](void*) { QFile::remove(lockFile); });
         },
         QStringLiteral("%1: %1 (%1) cannot be locked: ").arg(sim.SlavePath())},
        {"a device another process holds", sim.SlavePath(),
         [&] {
             LockRefusal refusal;
             // The conversion to shared_ptr<void> keeps the original deleter, so the lock is
             // released when the case ends.
             return std::make_shared<std::optional<DeviceLock>>(
                 DeviceLock::Acquire(sim.SlavePath(), DeviceNodeLock::Take, &refusal));
         },
         QStringLiteral("%1: %1 (%1) is in use by process %2 (").arg(sim.SlavePath(), pid)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must stay a named variable: a discarded result would undo the spoiling before the tool
        // starts.
        const std::shared_ptr<void> spoiled = c.spoil();
        const CliRun run = rig.Run({"update", "--port", c.port, "--json"}, {}, kHangGuardMs);
        EXPECT_EQ(run.exitCode, 1) << run.err.constData();
        const QJsonObject json = run.Json();
        EXPECT_EQ(json[QStringLiteral("port")].toString(), c.port);
        EXPECT_TRUE(json[QStringLiteral("failure_detail")].toString().startsWith(c.detail))
            << json[QStringLiteral("failure_detail")].toString().toStdString();
        for (const QByteArray& internal : {QByteArray("COM100"), QByteArray("vk6cli-")}) {
            EXPECT_FALSE(run.out.contains(internal)) << run.out.constData();
            EXPECT_FALSE(run.err.contains(internal)) << run.err.constData();
        }
    }
    // One simulator serves both cases, so this covers both refusals. The default of -1 keeps a
    // missing report or field from passing as zero bytes.
    EXPECT_EQ(sim.Stop()[QStringLiteral("bytes_received")].toInt(-1), 0);
}

}  // namespace
