// The device lock on POSIX systems: flock on one file per real device in the lock directory and on the
// device node itself. flock belongs to an open file description, so a second user in this process is
// refused like one in another process, and a killed holder's lock is gone with it: its file is simply
// taken over. Whatever part cannot be taken refuses the port.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "writer/port/device_lock.h"

namespace {

constexpr const char* kSystemLockDir = "/run/lock";
// A holder that has just taken the lock may not have written its PID yet: look again, this often.
constexpr int kHolderReadAttempts = 50;
constexpr auto kHolderReadPause = std::chrono::milliseconds(2);

QString ErrnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opens the lock file, creating it when missing. An existing file is opened without O_CREAT: in a sticky
// world-writable directory the kernel refuses O_CREAT on another user's file (protected_regular). Never
// through a link planted in a shared directory, never as a controlling terminal.
int OpenLockFile(const QByteArray& path) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
        if (fd >= 0 || errno != ENOENT) return fd;
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
        if (fd >= 0) {
            // Whatever the umask: another user must be able to take over the lock of a killed run.
            ::fchmod(fd, 0666);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// The PID the holder wrote ("1234\n"); 0 while it is not (completely) there.
qint64 ReadPid(int fd) {
    char buffer[32] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    if (n <= 0) return 0;
    const QByteArray text(buffer, static_cast<qsizetype>(n));
    if (!text.endsWith('\n')) return 0;
    bool ok = false;
    const qint64 pid = text.trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

bool ProcessAlive(qint64 pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

QString ProgramName(qint64 pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

// A releasing holder removes its file; a lock on a file no longer at the path guards nothing.
bool StillAtPath(int fd, const QByteArray& path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

bool IsRegularFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool Truncate(int fd) {
    return ::ftruncate(fd, 0) == 0;
}

bool WritePid(int fd) {
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    return Truncate(fd) && ::pwrite(fd, pid.constData(), static_cast<size_t>(pid.size()), 0) ==
                               static_cast<ssize_t>(pid.size());
}

// One part of the lock (the lock file, the device node), as far as it got.
struct LockPart {
    enum class State { Taken, InUse, Failed, Unopenable, Gone };
    State state = State::Failed;
    int fd = -1;        // Taken: the open file that holds the flock (-1: nothing to hold)
    LockHolder holder;  // InUse
    QString reason;     // Failed, Unopenable
};

LockPart Failed(const QString& reason) {
    return {LockPart::State::Failed, -1, {}, reason};
}

// Why the lock file does not open, in the words a user acts on.
QString LockFileError(const QString& file, int error) {
    if (error == ELOOP) return QStringLiteral("%1 is a symbolic link (not followed)").arg(file);
    return QStringLiteral("%1: %2").arg(file, ErrnoText(error));
}

// The flock on the lock file in the lock directory: what meets the holder by PID and any other name of the
// device in this process.
LockPart LockTheFile(const QString& file, const QString& device) {
    const QByteArray path = QFile::encodeName(file);
    for (int attempt = 0; attempt < kHolderReadAttempts; ++attempt) {
        const int fd = OpenLockFile(path);
        if (fd < 0) return Failed(LockFileError(file, errno));
        if (!IsRegularFile(fd)) {  // a FIFO or device planted in a shared directory locks nothing
            ::close(fd);
            return Failed(QStringLiteral("%1 is not a regular file").arg(file));
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (!StillAtPath(fd, path)) {  // its holder removed it as we opened it: take the new one
                ::close(fd);
                continue;
            }
            return {LockPart::State::Taken, fd, {}, {}};
        }
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {  // a file system without flock
            ::close(fd);
            return Failed(LockFileError(file, error));
        }
        const qint64 pid = ReadPid(fd);
        ::close(fd);
        if (pid > 0 && ProcessAlive(pid))
            return {LockPart::State::InUse, -1, {device, pid, ProgramName(pid)}, {}};
        std::this_thread::sleep_for(kHolderReadPause);
    }
    return {LockPart::State::InUse, -1, {device, 0, QString()}, {}};
}

// Who holds the flock on the device node: the system lists flocks by file.
LockHolder NodeHolder(const QString& device, const struct stat& node) {
    LockHolder holder{device, 0, QString()};
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return holder;
    holder.pid = FlockHolderPid(locks.readAll(), major(node.st_dev), minor(node.st_dev), node.st_ino);
    if (holder.pid > 0) holder.program = ProgramName(holder.pid);
    return holder;
}

// The flock on the device node itself: every process meets it, whatever lock directory it was given, root
// included. Only a terminal is held: anything else cannot be a serial port and fails to open as one.
LockPart LockTheNode(const QString& device) {
    const QByteArray path = QFile::encodeName(device);
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return {LockPart::State::Gone, -1, {}, {}};
        // Another program has it in the terminal's exclusive mode: it is in use, whoever holds it. A run of
        // this tool (which holds the node too) is named; another program is "another process".
        struct stat node {};
        if (error == EBUSY && ::stat(path.constData(), &node) == 0)
            return {LockPart::State::InUse, -1, NodeHolder(device, node), {}};
        return {LockPart::State::Unopenable, -1, {}, ErrnoText(error)};
    }
    if (!::isatty(fd)) {
        ::close(fd);
        return {LockPart::State::Taken, -1, {}, {}};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return {LockPart::State::Taken, fd, {}, {}};
    const int error = errno;
    struct stat node {};
    const bool known = ::fstat(fd, &node) == 0;
    ::close(fd);
    if (error == EWOULDBLOCK)
        return {LockPart::State::InUse, -1, known ? NodeHolder(device, node) : LockHolder{device, 0, {}}, {}};
    return Failed(QStringLiteral("%1: %2").arg(device, ErrnoText(error)));
}

}  // namespace

QString RealDevicePath(const QString& device) {
    if (device.isEmpty()) return {};
    const QFileInfo info(device);
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
}

QString LockDirectory() {
    const QString given = qEnvironmentVariable(kLockDirVar);
    if (!given.isEmpty()) return given;
    if (::access(kSystemLockDir, W_OK | X_OK) == 0) return QString::fromLatin1(kSystemLockDir);
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

std::optional<DeviceLock> DeviceLock::Acquire(const QString& device, DeviceNodeLock node,
                                              LockRefusal* refusal) {
    DeviceLock lock;
    lock.device_ = RealDevicePath(device);
    // A missing device cannot be opened either; there is nothing to guard.
    if (lock.device_.isEmpty() || !QFileInfo::exists(lock.device_)) {
        lock.note_ = QStringLiteral("device lock: no device %1").arg(device);
        return lock;
    }
    const auto refuse = [&](LockRefusal::Kind kind, const LockHolder& holder, const QString& reason) {
        *refusal = LockRefusal{kind, holder, reason};
        return std::nullopt;  // whatever was taken goes with `lock`
    };
    const QString directory = LockDirectory();
    if (directory.isEmpty())
        return refuse(LockRefusal::Kind::CannotLock, {lock.device_, 0, {}},
                      QStringLiteral("no directory for the lock files (set %1)").arg(kLockDirVar));
    const QString file = QDir(directory).filePath(LockFileName(lock.device_));
    const LockPart filePart = LockTheFile(file, lock.device_);
    if (filePart.state == LockPart::State::InUse)
        return refuse(LockRefusal::Kind::InUse, filePart.holder, {});
    if (filePart.state != LockPart::State::Taken)
        return refuse(LockRefusal::Kind::CannotLock, {lock.device_, 0, {}}, filePart.reason);
    lock.lockFile_ = file;
    lock.fd_ = filePart.fd;
    // Without the PID others still meet the lock; they only cannot name us.
    if (!WritePid(lock.fd_)) lock.note_ = QStringLiteral("device lock: %1: PID not written").arg(file);
    if (node == DeviceNodeLock::Skip) return lock;

    const LockPart nodePart = LockTheNode(lock.device_);
    switch (nodePart.state) {
        case LockPart::State::Taken:
            lock.nodeFd_ = nodePart.fd;
            return lock;
        case LockPart::State::InUse:
            return refuse(LockRefusal::Kind::InUse, nodePart.holder, {});
        case LockPart::State::Unopenable:
            return refuse(LockRefusal::Kind::DeviceUnopenable, {lock.device_, 0, {}}, nodePart.reason);
        case LockPart::State::Failed:
            return refuse(LockRefusal::Kind::CannotLock, {lock.device_, 0, {}}, nodePart.reason);
        case LockPart::State::Gone:
            break;
    }
    // Gone since it was found: its port fails to open by itself.
    DeviceLock nothing;
    nothing.device_ = lock.device_;
    nothing.note_ = QStringLiteral("device lock: no device %1").arg(device);
    return nothing;
}

void DeviceLock::Release() {
    if (nodeFd_ >= 0) ::close(nodeFd_);
    nodeFd_ = -1;
    if (fd_ < 0) return;
    // Removed while still held, so that nobody locks a file on its way out; one this user may not remove
    // (another user's, in a sticky directory) is emptied instead.
    if (::unlink(QFile::encodeName(lockFile_).constData()) != 0) Truncate(fd_);
    ::close(fd_);
    fd_ = -1;
}
