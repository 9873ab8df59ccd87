// Regular files on POSIX systems: the type comes from stat() before any open, and the open itself never
// waits (O_NONBLOCK), so a FIFO put in place between the two cannot hang the caller either.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "writer/image/regular_file.h"

namespace {

QString ErrnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString TypeProblem(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return regular_file::NotRegular(true);
    if (S_ISFIFO(mode)) return QStringLiteral("is a FIFO (named pipe), not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("is a device, not a regular file");
    if (S_ISSOCK(mode)) return QStringLiteral("is a socket, not a regular file");
    return regular_file::NotRegular(false);
}

QString StatProblem(const struct stat& info, qint64 maxBytes) {
    if (QString problem = TypeProblem(info.st_mode); !problem.isEmpty()) return problem;
    if (info.st_size > maxBytes) return regular_file::TooLarge(maxBytes);
    return {};
}

// An open descriptor of the regular file, or -1 with the reason.
int OpenChecked(const QString& path, qint64 maxBytes, QString* error) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (native.isEmpty() || ::stat(native.constData(), &info) != 0) {
        *error = ErrnoText(native.isEmpty() ? ENOENT : errno);
        return -1;
    }
    if (QString problem = StatProblem(info, maxBytes); !problem.isEmpty()) {
        *error = problem;
        return -1;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = ErrnoText(errno);
        return -1;
    }
    // The path may name something else by now: what counts is what was opened.
    if (::fstat(fd, &info) != 0) {
        *error = ErrnoText(errno);
        ::close(fd);
        return -1;
    }
    if (QString problem = StatProblem(info, maxBytes); !problem.isEmpty()) {
        *error = problem;
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

QString RegularFileProblem(const QString& path, qint64 maxBytes) {
    QString error;
    const int fd = OpenChecked(path, maxBytes, &error);
    if (fd >= 0) ::close(fd);
    return error;
}

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, QString* error) {
    const int fd = OpenChecked(path, maxBytes, error);
    if (fd < 0) return std::nullopt;
    QByteArray bytes;
    // A file that grows while it is read still stops one byte past the limit.
    constexpr qint64 kChunk = 1 << 16;
    for (;;) {
        const qint64 room = std::min(kChunk, maxBytes + 1 - bytes.size());
        if (room <= 0) break;
        const qsizetype at = bytes.size();
        bytes.resize(at + room);
        const ssize_t n = ::read(fd, bytes.data() + at, static_cast<size_t>(room));
        if (n < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (n < 0) {
            *error = ErrnoText(errno);
            ::close(fd);
            return std::nullopt;
        }
        bytes.resize(at + n);
        if (n == 0) break;
    }
    ::close(fd);
    if (bytes.size() > maxBytes) {
        *error = regular_file::TooLarge(maxBytes);
        return std::nullopt;
    }
    return bytes;
}

QString SerialDeviceProblem(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (native.isEmpty() || ::stat(native.constData(), &info) != 0)
        return ErrnoText(native.isEmpty() ? ENOENT : errno);
    if (S_ISCHR(info.st_mode)) return {};
    if (S_ISREG(info.st_mode)) return QStringLiteral("is a regular file, not a serial device");
    if (S_ISDIR(info.st_mode)) return QStringLiteral("is a directory, not a serial device");
    if (S_ISFIFO(info.st_mode)) return QStringLiteral("is a FIFO (named pipe), not a serial device");
    return QStringLiteral("is not a serial device");
}
