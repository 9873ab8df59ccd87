// Regular files on Windows: named pipes and devices live outside the file system's files, so the file
// information decides before the file is opened.
#include <QFile>
#include <QFileInfo>

#include "writer/regular_file.h"

namespace {

QString InfoProblem(const QString& path, qint64 maxBytes) {
    const QFileInfo info(path);
    if (!info.exists()) return QStringLiteral("No such file or directory");
    if (info.isDir()) return regular_file::NotRegular(true);
    if (!info.isFile()) return regular_file::NotRegular(false);
    if (info.size() > maxBytes) return regular_file::TooLarge(maxBytes);
    return {};
}

}  // namespace

QString RegularFileProblem(const QString& path, qint64 maxBytes) {
    if (QString problem = InfoProblem(path, maxBytes); !problem.isEmpty()) return problem;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    return {};
}

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, QString* error) {
    if (QString problem = InfoProblem(path, maxBytes); !problem.isEmpty()) {
        *error = problem;
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    if (bytes.size() > maxBytes) {
        *error = regular_file::TooLarge(maxBytes);
        return std::nullopt;
    }
    return bytes;
}

QString SerialDeviceProblem(const QString& path) {
    // Windows ports are names (COMn, \\.\COMn), not files of the file system; only a file that is
    // there can be told apart.
    const QFileInfo info(path);
    if (info.isDir()) return QStringLiteral("is a directory, not a serial device");
    if (info.isFile()) return QStringLiteral("is a regular file, not a serial device");
    return {};
}
