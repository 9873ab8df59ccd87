// Files the user names (an image to import, the key file): one regular file of sane size, read without
// ever blocking. A FIFO, a device or a directory is refused by its type before anything opens it.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Far above any ROM's HEX or MOT file (2 MB of ROM makes about 6 MB of records); what a mistaken file
// (a disk image, a link to /dev/zero) may cost is bounded by it.
inline constexpr qint64 kImageFileMaxBytes = qint64{64} * 1024 * 1024;

// Empty when `path` names (links followed) a readable regular file of at most maxBytes; else why not,
// e.g. "No such file or directory", "is a FIFO (named pipe), not a regular file".
QString RegularFileProblem(const QString& path, qint64 maxBytes);

// The whole file under the same rules; std::nullopt with the reason in *error.
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, QString* error);

// Empty when `path` (links followed) names a character device, what a serial port is; else why not, e.g.
// "is a regular file, not a serial device". Nothing is opened: opening a port may already move its lines.
QString SerialDeviceProblem(const QString& path);

// The reasons both platforms give, in one place.
namespace regular_file {
QString NotRegular(bool directory);
QString TooLarge(qint64 maxBytes);
}  // namespace regular_file
