// The import targets' way in: the fuzz input as a file's text, read the way the import reads a file.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <optional>

#include "writer/image_import.h"

namespace fuzz {

// The file's text as the import reads it, from an in-memory file: no disk involved.
inline std::optional<QString> TextOf(const QByteArray& bytes) {
    const int fd = ::memfd_create("vk6fuzz", 0);
    if (fd < 0) return std::nullopt;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0) break;
        done += n;
    }
    QString error;
    auto text = ReadImportText(QStringLiteral("/proc/self/fd/%1").arg(fd), &error);
    ::close(fd);
    return text;
}

}  // namespace fuzz
