#include "writer/image/regular_file.h"

namespace regular_file {

QString NotRegular(bool directory) {
    return directory ? QStringLiteral("is a directory, not a file") : QStringLiteral("is not a regular file");
}

QString TooLarge(qint64 maxBytes) {
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = kKiB * kKiB;
    const QString limit = maxBytes % kMiB == 0   ? QStringLiteral("%1 MiB").arg(maxBytes / kMiB)
                          : maxBytes % kKiB == 0 ? QStringLiteral("%1 KiB").arg(maxBytes / kKiB)
                                                 : QStringLiteral("%1 bytes").arg(maxBytes);
    return QStringLiteral("is larger than %1, too large for this kind of file").arg(limit);
}

}  // namespace regular_file
