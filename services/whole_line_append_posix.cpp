// Whole-line appends on POSIX systems: O_APPEND, flock() as the writers' lock, ftruncate() after a short
// write.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "services/whole_line_append.h"

namespace {

QString ErrnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The reason an open failed, in the words a user acts on: a missing folder is named.
QString OpenProblem(const QString& path, int error) {
    if (error == ENOENT) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QFileInfo(folder).isDir()) return QStringLiteral("the folder %1 does not exist").arg(folder);
    }
    return ErrnoText(error);
}

class AppendFile {
  public:
    explicit AppendFile(const QString& path) {
        const QByteArray native = QFile::encodeName(path);
        if (native.isEmpty()) {
            error_ = ENOENT;
            return;
        }
        // Never waits: a FIFO without a reader is refused (ENXIO) instead of holding the run.
        do {
            fd_ = ::open(native.constData(),
                         O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    }
    ~AppendFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    int fd() const { return fd_; }
    int error() const { return error_; }
    // Closes now, for its result: a network file system may report a lost write only here.
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

  private:
    int fd_ = -1;
    int error_ = 0;
};

// The writers' lock, released with the descriptor. A file system without flock() leaves the line to
// O_APPEND alone: still one write at the end of the file.
void LockForWriters(int fd) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

}  // namespace

QString AppendTargetProblem(const QString& path) {
    AppendFile file(path);
    if (file.fd() < 0) return OpenProblem(path, file.error());
    return {};
}

QString AppendWholeLine(const QString& path, const QByteArray& line) {
    AppendFile file(path);
    if (file.fd() < 0) return OpenProblem(path, file.error());
    LockForWriters(file.fd());
    // Under the lock no other writer moves the end: this is where the line begins.
    struct stat before {};
    const bool regular = ::fstat(file.fd(), &before) == 0 && S_ISREG(before.st_mode);
    ssize_t written = 0;
    do {
        written = ::write(file.fd(), line.constData(), static_cast<size_t>(line.size()));
    } while (written < 0 && errno == EINTR);
    const int writeError = written < 0 ? errno : 0;
    if (written == line.size()) {
        const int closeError = file.Close();
        return closeError == 0 ? QString() : ErrnoText(closeError);
    }
    QString why = written < 0 ? ErrnoText(writeError)
                              : QStringLiteral(
                                    "the file took only %1 of the line's %2 bytes "
                                    "(no space left, or a file size limit)")
                                    .arg(written)
                                    .arg(line.size());
    if (regular) {
        struct stat after {};
        const bool grew = ::fstat(file.fd(), &after) != 0 || after.st_size != before.st_size;
        if (grew && ::ftruncate(file.fd(), before.st_size) != 0)
            why += QStringLiteral(
                       "; the part written could not be cut off again (%1): the file ends in an "
                       "incomplete line")
                       .arg(ErrnoText(errno));
    }
    return why;
}
