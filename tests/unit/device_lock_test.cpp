// The device lock on its own: one holder per real device whatever name it is reached by and whatever lock
// directory it was given, released with its owner, taken over from a holder that is gone, and a refusal
// with the reason where the lock cannot be taken.
#include "writer/port/device_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "tests/support/dead_pid.h"
#include "tests/support/pty_pair.h"

namespace {

// The kernel ends comm with a newline, hence the trim, and cuts long names to 15 characters.
// Comparing with this value instead of the test binary's file name keeps the holder checks right
// for a long name. An unreadable file gives an empty string.
QString ThisProgram() {
    QFile comm(QStringLiteral("/proc/self/comm"));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
}

// A missing file and an empty one both come back as empty bytes, so tests that care about the
// difference ask QFile::exists instead.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening with WriteOnly truncates, so old content never shows through. The ASSERT returns from
// this helper only; the calling test goes on after a failure here.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A "device" (any existing file will do) with two more names for it, and a lock directory of its own.
class DeviceLockTest : public ::testing::Test {
  protected:
    // The old value is saved before anything that can fail, because TearDown runs even after a
    // fatal failure here and puts it back. The variable must point at the test's own directory
    // before the first Acquire, or lock files would land outside it.
    void SetUp() override {
        previous_ = qgetenv(kLockDirVar);
        qputenv(kLockDirVar, QFile::encodeName(locks.path()));
        WriteAll(Device(), {});
        ASSERT_TRUE(QFile::link(Device(), devices.filePath(QStringLiteral("COM9"))));
        ASSERT_TRUE(QDir(devices.path()).mkdir(QStringLiteral("by-id")));
        // A relative link target is resolved from the directory that holds the link, so "../COM9"
        // in by-id leads to COM9 and from there to ttyVK0: two hops to the same device.
        ASSERT_TRUE(
            QFile::link(QStringLiteral("../COM9"), devices.filePath(QStringLiteral("by-id/usb-VK6"))));
    }
    void TearDown() override { qputenv(kLockDirVar, previous_); }

    QString Device() const { return devices.filePath(QStringLiteral("ttyVK0")); }
    // Expected device names go through RealDevicePath as well, since the temporary directory may
    // itself be reached through a link and Device() would then not match.
    QString Real() const { return RealDevicePath(Device()); }
    // Built from locks.path() and not from the environment, so it names the same file even after a
    // test points the variable elsewhere.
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
    // Four names against four give 16 rounds, including each name against itself. Every lock taken
    // in a round ends with it, so the next round starts with a free device.
    for (const QString& first : Names()) {
        for (const QString& second : Names()) {
            SCOPED_TRACE((first + QStringLiteral(" then ") + second).toStdString());
            LockRefusal unused;
            // Acquire has three outcomes: an empty optional is a refusal, a lock with Held() true
            // is held, and a lock with Held() false is no refusal but holds nothing. That is why
            // both the optional and Held() are checked.
            std::optional<DeviceLock> held = DeviceLock::Acquire(first, DeviceNodeLock::Take, &unused);
            ASSERT_TRUE(held && held->Held()) << (held ? held->Note().toStdString() : "refused");
            EXPECT_EQ(held->Device(), Real());
            // The file holds the owner's PID in decimal and a newline, such as "4711\n" for
            // process 4711.
            EXPECT_EQ(ReadAll(LockFile()), QByteArray::number(::getpid()) + '\n');

            LockRefusal refusal;
            EXPECT_FALSE(DeviceLock::Acquire(second, DeviceNodeLock::Take, &refusal))
                << "flock is per open file: this process too";
            EXPECT_EQ(refusal.kind, LockRefusal::Kind::InUse);
            EXPECT_EQ(refusal.holder.device, Real());
            EXPECT_EQ(refusal.holder.pid, ::getpid());
            EXPECT_EQ(refusal.holder.program, ThisProgram());

            // A move hands the lock on; only the end of its last owner lets it go.
            DeviceLock moved = std::move(*held);
            // This destroys the moved-from lock. If it still let go of anything, the Acquire on
            // the next line would succeed.
            held.reset();
            EXPECT_FALSE(DeviceLock::Acquire(second, DeviceNodeLock::Take, &refusal));
            // Assigning an empty lock over the owner must release what it held; the Acquire that
            // follows proves it without waiting for the end of the scope.
            moved = DeviceLock();
            std::optional<DeviceLock> next = DeviceLock::Acquire(second, DeviceNodeLock::Take, &refusal);
            EXPECT_TRUE(next && next->Held());
        }
    }
    EXPECT_FALSE(QFile::exists(LockFile())) << "a released lock leaves no file behind";
}

// The content of a leftover file doesn't decide whether the device is held. None of these files is
// locked by a process, so each is taken over and rewritten with the current PID, even the one that
// already names this process.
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
        // Sets a fixed mode, so that the leftover file doesn't depend on the umask of the test
        // run.
        ASSERT_EQ(::chmod(QFile::encodeName(LockFile()).constData(), 0644), 0);
        LockRefusal refusal;
        const std::optional<DeviceLock> lock = DeviceLock::Acquire(Device(), DeviceNodeLock::Take, &refusal);
        ASSERT_TRUE(lock && lock->Held()) << refusal.holder.pid << refusal.reason.toStdString();
        EXPECT_EQ(ReadAll(LockFile()), QByteArray::number(::getpid()) + '\n');
    }
}

TEST_F(DeviceLockTest, ALockThatCannotBeTakenRefusesTheDeviceNamingTheFileAndTheError) {
    const QString plainFile = locks.filePath(QStringLiteral("plain"));
    WriteAll(plainFile, {});
    const QString victim = locks.filePath(QStringLiteral("victim"));
    WriteAll(victim, "precious");
    const QString lockFile = QDir(locks.path()).filePath(LockFileName(Real()));
    // The first two cases plant nothing and expect the system's error text after the file name.
    // The other three put something at the lock file's own path and expect a worded reason. A FIFO
    // has to be told apart without a plain blocking open, which would wait for a peer at the other
    // end.
    const struct {
        const char* name;
        QString lockDir;
        std::function<void()> plant;
        QString reason;
    } cases[] = {
        {"the lock directory is a file",
         plainFile,
         {},
         QDir(plainFile).filePath(LockFileName(Real())) + QStringLiteral(": Not a directory")},
        {"no lock directory",
         QStringLiteral("/nonexistent"),
         {},
         QStringLiteral("/nonexistent/") + LockFileName(Real()) +
             QStringLiteral(": No such file or directory")},
        // Someone else's link or FIFO in a shared lock directory must not be followed, replaced or trusted.
        {"a planted link", locks.path(), [&] { QFile::link(victim, lockFile); },
         lockFile + QStringLiteral(" is a symbolic link (not followed)")},
        {"a dangling link", locks.path(),
         [&] { QFile::link(locks.filePath(QStringLiteral("nowhere")), lockFile); },
         lockFile + QStringLiteral(" is a symbolic link (not followed)")},
        {"a planted FIFO", locks.path(), [&] { ::mkfifo(QFile::encodeName(lockFile).constData(), 0666); },
         lockFile + QStringLiteral(" is not a regular file")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so Acquire must look the directory up on every call and not
        // remember an earlier one.
        qputenv(kLockDirVar, QFile::encodeName(c.lockDir));
        // The cases without a plant carry an empty std::function, and calling one throws.
        if (c.plant) c.plant();
        const QFileInfo planted(lockFile);
        // Read before Acquire for the comparison below. It is empty for the FIFO and for the cases
        // that plant nothing; only the two links have a target to lose.
        const QString plantedTarget = planted.symLinkTarget();
        LockRefusal refusal;
        const std::optional<DeviceLock> lock = DeviceLock::Acquire(Device(), DeviceNodeLock::Take, &refusal);
        EXPECT_FALSE(lock);
        EXPECT_EQ(refusal.kind, LockRefusal::Kind::CannotLock);
        // The real device is filled in for this kind of refusal too, although there is no holder
        // to report.
        EXPECT_EQ(refusal.holder.device, Real());
        EXPECT_EQ(refusal.reason, c.reason);
        // The planted link points at this file. Opening the lock through it and writing a PID
        // would replace "precious".
        EXPECT_EQ(ReadAll(victim), QByteArray("precious"));
        EXPECT_FALSE(QFile::exists(locks.filePath(QStringLiteral("nowhere")))) << "the link was followed";
        // What was planted stays as it was: the lock neither replaces nor removes it.
        EXPECT_EQ(QFileInfo(lockFile).symLinkTarget(), plantedTarget);
        // Removes the link itself, not its target. The name must be free again, because the next
        // case couldn't create its link or FIFO over an existing entry.
        QFile::remove(lockFile);
    }
}

// A missing device gives the third outcome of Acquire: a lock object that holds nothing and says
// why in its note. Callers must therefore not take a filled optional as proof that the device is
// locked.
TEST_F(DeviceLockTest, AMissingDeviceIsNoRefusalAndHoldsNothing) {
    LockRefusal refusal;
    const QString gone = devices.filePath(QStringLiteral("ttyGone"));
    const std::optional<DeviceLock> lock = DeviceLock::Acquire(gone, DeviceNodeLock::Take, &refusal);
    ASSERT_TRUE(lock);
    EXPECT_FALSE(lock->Held());
    EXPECT_EQ(lock->Note(), QStringLiteral("device lock: no device ") + gone);
    EXPECT_TRUE(QDir(locks.path()).isEmpty()) << "no lock file for a device that is not there";
}

// A terminal is held by its device node too: another lock directory (another user's settings, or root's
// /run/lock beside a user's runtime directory) does not make a second holder.
TEST_F(DeviceLockTest, ATerminalIsHeldWhateverTheLockDirectory) {
    PtyPair pty(31);
    ASSERT_TRUE(pty.ok());
    QTemporaryDir otherLocks;
    LockRefusal refusal;
    std::optional<DeviceLock> held = DeviceLock::Acquire(pty.slavePath(), DeviceNodeLock::Take, &refusal);
    ASSERT_TRUE(held && held->Held()) << refusal.reason.toStdString();

    // From here the lock file has another path, so the first holder's file can't cause the
    // refusal. Only the lock on the terminal node itself is shared between the two directories.
    qputenv(kLockDirVar, QFile::encodeName(otherLocks.path()));
    EXPECT_FALSE(DeviceLock::Acquire(pty.slavePath(), DeviceNodeLock::Take, &refusal));
    EXPECT_EQ(refusal.kind, LockRefusal::Kind::InUse);
    // The other lock directory has no PID to read: the system's list of locks names the holder.
    EXPECT_EQ(refusal.holder.device, RealDevicePath(pty.slavePath()));
    // The holder is this very process, because both locks are taken in the test; flock still sets
    // them against each other as separate open files.
    EXPECT_EQ(refusal.holder.pid, ::getpid());
    EXPECT_EQ(refusal.holder.program, ThisProgram());
    EXPECT_TRUE(QDir(otherLocks.path()).isEmpty()) << "the refused lock left its file behind";
    // A port that opens no device (a scripted one) leaves the device node alone.
    EXPECT_TRUE(DeviceLock::Acquire(pty.slavePath(), DeviceNodeLock::Skip, &refusal));

    // Letting go must free the node as well as the lock file, otherwise the Acquire through the
    // other directory would still be refused.
    held.reset();
    const std::optional<DeviceLock> next =
        DeviceLock::Acquire(pty.slavePath(), DeviceNodeLock::Take, &refusal);
    EXPECT_TRUE(next && next->Held()) << refusal.reason.toStdString();
}

TEST_F(DeviceLockTest, ATerminalThatAnotherProgramFlocksIsRefused) {
    PtyPair pty(32);
    ASSERT_TRUE(pty.ok());
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test, and
    // O_NONBLOCK keeps the open from waiting for a carrier.
    const int other = ::open(QFile::encodeName(pty.slavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    // A flock belongs to the open file, not to the process, so this descriptor stands in for
    // another program. It writes no lock file, which leaves the node as the only place where the
    // conflict can show. The PID expected below is therefore the test's own.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    LockRefusal refusal;
    EXPECT_FALSE(DeviceLock::Acquire(pty.slavePath(), DeviceNodeLock::Take, &refusal));
    EXPECT_EQ(refusal.kind, LockRefusal::Kind::InUse);
    EXPECT_EQ(refusal.holder.pid, ::getpid());
    ::close(other);
    // Closing the only descriptor of that open file dropped its flock, so the same call now
    // succeeds.
    EXPECT_TRUE(DeviceLock::Acquire(pty.slavePath(), DeviceNodeLock::Take, &refusal));
}

TEST(DeviceLockNames, TheFlockHolderIsReadFromTheSystemsListOfLocks) {
    // The field after the PID is major:minor:inode, with the device numbers in hexadecimal and the
    // inode in decimal. For 00:19:6 three entries match: 900 is a POSIX lock, 1300 is marked "->"
    // as waiting, and so 1234 is the answer.
    const QByteArray locks =
        "1: POSIX  ADVISORY  WRITE 900 00:19:6 0 EOF\n"
        "2: FLOCK  ADVISORY  WRITE 1234 00:19:6 0 EOF\n"
        "2: -> FLOCK  ADVISORY  WRITE 1300 00:19:6 0 EOF\n"
        "3: FLOCK  ADVISORY  WRITE 77 fd:1a:123456 0 EOF\n"
        "4: FLOCK  ADVISORY  WRITE 88 103:02:42 0 EOF\n";
    const struct {
        quint32 major;
        quint32 minor;
        quint64 inode;
        qint64 pid;
    } cases[] = {
        {0, 0x19, 6, 1234},        // the POSIX lock and the waiter are not holders of an flock
        {0xfd, 0x1a, 123456, 77},  // hexadecimal device numbers
        {0x103, 2, 42, 88},        // a major number of three digits
        {0, 0x19, 7, 0},           // another inode
        {1, 0x19, 6, 0},           // another file system
    };
    for (const auto& c : cases) EXPECT_EQ(FlockHolderPid(locks, c.major, c.minor, c.inode), c.pid) << c.inode;
    // PID 0 means that no holder was found, here because the list is empty. LockRefusalText words
    // that value as "another process".
    EXPECT_EQ(FlockHolderPid(QByteArray(), 0, 0x19, 6), 0);
}

TEST(DeviceLockNames, OneLockFilePerRealDevice) {
    // The leading slash is dropped, other slashes become "_", and a real "_" becomes "%5F". The
    // percent sign needs its own escape "%25", or a device named a%5Fb would share the file of
    // a_b.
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
    // The directory is made canonical first, since the result for COM3 is fully resolved and would
    // differ if the temporary path contained a link.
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
    // An existing link is followed to its target. A path that doesn't exist is tidied as text
    // instead, so "nonexistent/.." cancels out and a double slash shrinks to one. An empty name
    // stays empty and doesn't turn into the current directory.
    for (const auto& c : cases) EXPECT_EQ(RealDevicePath(c.given), c.real) << c.given.toStdString();
}

TEST(DeviceLockNames, AFailedLockNamesThePortTheDeviceAndTheReason) {
    const DetailText failed =
        LockFailureText(QStringLiteral("COM5"), QStringLiteral("/dev/pts/3"),
                        QStringLiteral("/x/vk6-dev_pts_3.lock: No such file or directory"));
    EXPECT_EQ(failed.English(),
              QStringLiteral("COM5 (/dev/pts/3) cannot be locked: /x/vk6-dev_pts_3.lock: No "
                             "such file or directory."));
    EXPECT_EQ(failed.Translated(),
              QStringLiteral("COM5 (/dev/pts/3) をロックできません: /x/vk6-dev_pts_3.lock: "
                             "No such file or directory。"));
    // When the device is the same as the port name, the parenthesis is left out, so the text
    // doesn't read "COM5 (COM5)".
    EXPECT_EQ(
        LockFailureText(QStringLiteral("COM5"), QStringLiteral("COM5"), QStringLiteral("why")).English(),
        QStringLiteral("COM5 cannot be locked: why."));
}

TEST(DeviceLockNames, TheRefusalNamesThePortTheDeviceAndTheHolder) {
    // English for scripts and logs; the operator's text is the Japanese source while no translation is
    // installed.
    const struct {
        // Each row takes away one part of the holder: an empty program drops its parenthesis, PID
        // 0 turns the process into "another process", and a device equal to the port name isn't
        // repeated.
        LockHolder holder;
        const char* english;
        const char* japanese;
    } cases[] = {
        {{"/dev/pts/3", 1234, "vk6update-cli"},
         "COM5 (/dev/pts/3) is in use by process 1234 (vk6update-cli).",
         "COM5 (/dev/pts/3) はプロセス 1234 (vk6update-cli) が使用中です。"},
        {{"/dev/pts/3", 1234, ""},
         "COM5 (/dev/pts/3) is in use by process 1234.",
         "COM5 (/dev/pts/3) はプロセス 1234 が使用中です。"},
        {{"/dev/pts/3", 0, ""},
         "COM5 (/dev/pts/3) is in use by another process.",
         "COM5 (/dev/pts/3) は他のプロセスが使用中です。"},
        {{"COM5", 77, "x"}, "COM5 is in use by process 77 (x).", "COM5 はプロセス 77 (x) が使用中です。"},
    };
    for (const auto& c : cases) {
        const DetailText text = LockRefusalText(QStringLiteral("COM5"), c.holder);
        EXPECT_EQ(text.English(), QString::fromLatin1(c.english));
        // The Japanese literals are multi-byte and must be read as UTF-8; fromLatin1, enough for
        // the English ones, would turn each byte into a character of its own.
        EXPECT_EQ(text.Translated(), QString::fromUtf8(c.japanese));
    }
}

}  // namespace
