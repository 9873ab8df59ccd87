// The device lock on POSIX systems: flock on one file per real device in the lock directory. flock belongs
// to an open file description, so a second user in this process is refused like one in another process,
// and a killed holder's lock is gone with it: its file is simply taken over.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

#include "writer/device_lock.h"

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

std::optional<DeviceLock> DeviceLock::Acquire(const QString& device, LockHolder* holder) {
    DeviceLock lock;
    lock.device_ = RealDevicePath(device);
    // A missing device cannot be opened either; there is nothing to guard.
    if (lock.device_.isEmpty() || !QFileInfo::exists(lock.device_)) {
        lock.note_ = QStringLiteral("device lock: no device %1").arg(device);
        return lock;
    }
    const QString directory = LockDirectory();
    if (directory.isEmpty()) {
        lock.note_ = QStringLiteral("device lock: no lock directory, %1 not locked").arg(lock.device_);
        return lock;
    }
    const QString file = QDir(directory).filePath(LockFileName(lock.device_));
    const QByteArray path = QFile::encodeName(file);
    for (int attempt = 0; attempt < kHolderReadAttempts; ++attempt) {
        const int fd = OpenLockFile(path);
        if (fd < 0) {
            lock.note_ = QStringLiteral("device lock: %1: %2, %3 not locked")
                             .arg(file, ErrnoText(errno), lock.device_);
            return lock;
        }
        if (!IsRegularFile(fd)) {  // a FIFO or device planted in a shared directory locks nothing
            ::close(fd);
            lock.note_ =
                QStringLiteral("device lock: %1 is no regular file, %2 not locked").arg(file, lock.device_);
            return lock;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (!StillAtPath(fd, path)) {  // its holder removed it as we opened it: take the new one
                ::close(fd);
                continue;
            }
            // Without the PID others still meet the lock; they only cannot name us.
            if (!WritePid(fd)) lock.note_ = QStringLiteral("device lock: %1: PID not written").arg(file);
            lock.lockFile_ = file;
            lock.fd_ = fd;
            return lock;
        }
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {  // a file system without flock: nothing to guard with
            ::close(fd);
            lock.note_ = QStringLiteral("device lock: %1: %2, %3 not locked")
                             .arg(file, ErrnoText(error), lock.device_);
            return lock;
        }
        const qint64 pid = ReadPid(fd);
        ::close(fd);
        if (pid > 0 && ProcessAlive(pid)) {
            *holder = LockHolder{lock.device_, pid, ProgramName(pid)};
            return std::nullopt;
        }
        std::this_thread::sleep_for(kHolderReadPause);
    }
    *holder = LockHolder{lock.device_, 0, QString()};
    return std::nullopt;
}

void DeviceLock::Release() {
    if (fd_ < 0) return;
    // Removed while still held, so that nobody locks a file on its way out; one this user may not remove
    // (another user's, in a sticky directory) is emptied instead.
    if (::unlink(QFile::encodeName(lockFile_).constData()) != 0) Truncate(fd_);
    ::close(fd_);
    fd_ = -1;
}
