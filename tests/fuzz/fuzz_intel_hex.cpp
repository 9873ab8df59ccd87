// Intel HEX import: the file as read from disk (byte-order mark, line ends) into the image of a chosen map.
#include <sys/mman.h>
#include <unistd.h>

#include "fuzz_input.h"
#include "image_import.h"

namespace fuzz {

// The file's lines as the import reads them, from an in-memory file: no disk involved.
std::optional<QStringList> LinesOf(const QByteArray& bytes) {
    const int fd = ::memfd_create("vk6fuzz", 0);
    if (fd < 0) return std::nullopt;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0) break;
        done += n;
    }
    QString error;
    auto lines = ReadImportLines(QStringLiteral("/proc/self/fd/%1").arg(fd), &error);
    ::close(fd);
    return lines;
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t choice = in.Byte();
    // Any of the three CPU kinds and the 19 ROM sizes, the largest ones included.
    const TargetMap map = TargetMapFor(choice % 3, (choice >> 2) % 19);
    const auto lines = fuzz::LinesOf(in.Rest());
    if (!lines) return 0;
    std::vector<uint8_t> image(static_cast<size_t>(map.romEnd - map.romStart) + 1, 0xFF);
    const size_t before = image.size();
    ImportIntelHexLines(*lines, map, image);
    // Only a record starting inside the ROM may run past its end, by at most one record's 128 bytes.
    if (image.size() > before + 128) __builtin_trap();
    return 0;
}
