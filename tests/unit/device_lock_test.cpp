// The device lock on its own: one holder per real device whatever name it is reached by, released with its
// owner, taken over from a holder that is gone, and nothing locked (but no refusal) where it cannot lock.
#include "writer/device_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "tests/support/dead_pid.h"

namespace {

QString ThisProgram() {
    QFile comm(QStringLiteral("/proc/self/comm"));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A "device" (any existing file will do) with two more names for it, and a lock directory of its own.
class DeviceLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = qgetenv(kLockDirVar);
        qputenv(kLockDirVar, QFile::encodeName(locks.path()));
        WriteAll(Device(), {});
        ASSERT_TRUE(QFile::link(Device(), devices.filePath(QStringLiteral("COM9"))));
        ASSERT_TRUE(QDir(devices.path()).mkdir(QStringLiteral("by-id")));
        ASSERT_TRUE(
            QFile::link(QStringLiteral("../COM9"), devices.filePath(QStringLiteral("by-id/usb-VK6"))));
    }
    void TearDown() override { qputenv(kLockDirVar, previous_); }

    QString Device() const { return devices.filePath(QStringLiteral("ttyVK0")); }
    QString Real() const { return RealDevicePath(Device()); }
    QString LockFile() const { return QDir(locks.path()).filePath(LockFileName(Real())); }
    // Every name of the device: itself, a link, a link to the link, and a path with detours.
    QStringList Names() const {
        return {Device(), devices.filePath(QStringLiteral("COM9")),
                devices.filePath(QStringLiteral("by-id/usb-VK6")),
                devices.path() + QStringLiteral("/by-id/../ttyVK0")};
    }

    QTemporaryDir locks;
    QTemporaryDir devices;

  private:
    QByteArray previous_;
};

TEST_F(DeviceLockTest, EveryNameOfAHeldDeviceIsRefusedNamingTheHolderUntilItLetsGo) {
    for (const QString& first : Names()) {
        for (const QString& second : Names()) {
            SCOPED_TRACE((first + QStringLiteral(" then ") + second).toStdString());
            LockHolder unused;
            std::optional<DeviceLock> held = DeviceLock::Acquire(first, &unused);
            ASSERT_TRUE(held && held->Held()) << (held ? held->Note().toStdString() : "refused");
            EXPECT_EQ(held->Device(), Real());
            EXPECT_EQ(ReadAll(LockFile()), QByteArray::number(::getpid()) + '\n');

            LockHolder holder;
            EXPECT_FALSE(DeviceLock::Acquire(second, &holder)) << "flock is per open file: this process too";
            EXPECT_EQ(holder.device, Real());
            EXPECT_EQ(holder.pid, ::getpid());
            EXPECT_EQ(holder.program, ThisProgram());

            // A move hands the lock on; only the end of its last owner lets it go.
            DeviceLock moved = std::move(*held);
            held.reset();
            EXPECT_FALSE(DeviceLock::Acquire(second, &holder));
            moved = DeviceLock();
            std::optional<DeviceLock> next = DeviceLock::Acquire(second, &holder);
            EXPECT_TRUE(next && next->Held());
        }
    }
    EXPECT_FALSE(QFile::exists(LockFile())) << "a released lock leaves no file behind";
}

TEST_F(DeviceLockTest, AFileLeftByAHolderThatIsGoneIsTakenOver) {
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"a dead PID", QByteArray::number(DeadPid()) + '\n'},
        {"this PID, from before", QByteArray::number(::getpid()) + '\n'},
        {"an empty file", QByteArray()},
        {"no PID at all", QByteArray("garbage")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(LockFile(), c.content);
        ASSERT_EQ(::chmod(QFile::encodeName(LockFile()).constData(), 0644), 0);
        LockHolder holder;
        const std::optional<DeviceLock> lock = DeviceLock::Acquire(Device(), &holder);
        ASSERT_TRUE(lock && lock->Held()) << holder.pid;
        EXPECT_EQ(ReadAll(LockFile()), QByteArray::number(::getpid()) + '\n');
    }
}

TEST_F(DeviceLockTest, WhereNothingCanBeLockedNothingIsRefusedAndTheNoteSaysWhy) {
    const QString plainFile = locks.filePath(QStringLiteral("plain"));
    WriteAll(plainFile, {});
    const QString victim = locks.filePath(QStringLiteral("victim"));
    WriteAll(victim, "precious");
    const struct {
        const char* name;
        QString lockDir;
        QString device;
        std::function<void(const QString& lockFile)> plant;
    } cases[] = {
        {"the lock directory is a file", plainFile, Device(), {}},
        {"no lock directory", locks.filePath(QStringLiteral("missing")), Device(), {}},
        {"no such device", locks.path(), devices.filePath(QStringLiteral("ttyGone")), {}},
        // Someone else's link or FIFO in a shared lock directory must not be followed or trusted.
        {"a planted link", locks.path(), Device(), [&](const QString& f) { QFile::link(victim, f); }},
        {"a planted FIFO", locks.path(), Device(),
         [](const QString& f) { ::mkfifo(QFile::encodeName(f).constData(), 0666); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv(kLockDirVar, QFile::encodeName(c.lockDir));
        const QString lockFile = QDir(c.lockDir).filePath(LockFileName(RealDevicePath(c.device)));
        if (c.plant) c.plant(lockFile);
        LockHolder holder;
        const std::optional<DeviceLock> lock = DeviceLock::Acquire(c.device, &holder);
        ASSERT_TRUE(lock);
        EXPECT_FALSE(lock->Held());
        EXPECT_FALSE(lock->Note().isEmpty());
        EXPECT_EQ(ReadAll(victim), QByteArray("precious"));
        QFile::remove(lockFile);
    }
}

TEST(DeviceLockNames, OneLockFilePerRealDevice) {
    const struct {
        const char* device;
        const char* file;
    } cases[] = {
        {"/dev/ttyS0", "vk6-dev_ttyS0.lock"},
        {"/dev/pts/3", "vk6-dev_pts_3.lock"},
        {"/dev/ttyUSB12", "vk6-dev_ttyUSB12.lock"},
        // Escaped, so that these two do not share a file.
        {"/dev/a_b", "vk6-dev_a%5Fb.lock"},
        {"/dev/a/b", "vk6-dev_a_b.lock"},
        {"/dev/100%", "vk6-dev_100%25.lock"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LockFileName(QString::fromLatin1(c.device)), QString::fromLatin1(c.file)) << c.device;
}

TEST(DeviceLockNames, RealDevicesOfMissingPathsStillCompare) {
    QTemporaryDir dir;
    const QString target = QDir(dir.path()).canonicalPath() + QStringLiteral("/ttyX");
    WriteAll(target, {});
    QFile::link(target, dir.filePath(QStringLiteral("COM3")));
    const struct {
        QString given;
        QString real;
    } cases[] = {
        {dir.filePath(QStringLiteral("COM3")), target},
        {QStringLiteral("/dev/nonexistent/../ttyS77"), QStringLiteral("/dev/ttyS77")},
        {QStringLiteral("/dev//ttyS77"), QStringLiteral("/dev/ttyS77")},
        {QString(), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(RealDevicePath(c.given), c.real) << c.given.toStdString();
}

TEST(DeviceLockNames, TheRefusalNamesThePortTheDeviceAndTheHolder) {
    const struct {
        LockHolder holder;
        const char* text;
    } cases[] = {
        {{"/dev/pts/3", 1234, "vk6update-cli"},
         "COM5 (/dev/pts/3) is in use by process 1234 (vk6update-cli)."},
        {{"/dev/pts/3", 1234, ""}, "COM5 (/dev/pts/3) is in use by process 1234."},
        {{"/dev/pts/3", 0, ""}, "COM5 (/dev/pts/3) is in use by another process."},
        {{"COM5", 77, "x"}, "COM5 is in use by process 77 (x)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LockRefusalText(QStringLiteral("COM5"), c.holder), QString::fromLatin1(c.text));
}

}  // namespace
