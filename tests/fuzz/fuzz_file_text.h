// The import targets' way in: the fuzz input as a file's text, read the way the import reads a file.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "tests/fuzz/fuzz_input.h"
#include "writer/image/image_import.h"
#include "writer/target_map.h"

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

// What an import target reads from its input: the first byte chooses the ROM map (any of the three CPU kinds
// and the 19 ROM sizes, the largest ones included), the rest is the file.
struct ImportInput {
    uint8_t choice = 0;
    TargetMap map;
    QString text;
};

inline std::optional<ImportInput> ImportInputOf(const uint8_t* data, size_t size) {
    Input in(data, size);
    ImportInput input;
    input.choice = in.Byte();
    input.map = TargetMapFor(input.choice % 3, (input.choice >> 2) % 19);
    auto text = TextOf(in.Rest());
    if (!text) return std::nullopt;
    input.text = std::move(*text);
    return input;
}

// The file's last line that is not blank (blanks at a line's end do not count): where a whole file has
// its end record.
inline QString LastRecordLine(const QString& text) {
    const QStringList lines =
        QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'));
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        QString line = lines[i];
        while (line.endsWith(QLatin1Char(' ')) || line.endsWith(QLatin1Char('\t'))) line.chop(1);
        if (!line.isEmpty()) return line;
    }
    return {};
}

}  // namespace fuzz
