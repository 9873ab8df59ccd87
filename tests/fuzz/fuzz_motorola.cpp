// Motorola S-record import: the file as read from disk into the image of a chosen map.
#include <algorithm>

#include "tests/fuzz/fuzz_file_text.h"
#include "writer/image/image_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto input = fuzz::ImportInputOf(data, size);
    if (!input) return 0;
    const TargetMap& map = input->map;
    // Whatever the caller's image held: the import sizes it to the ROM range itself.
    std::vector<uint8_t> image((input->choice & 0x80) ? 17 : 0, 0x00);
    const ImportOutcome outcome = ImportMotorolaText(input->text, map, image);
    // The image covers the ROM range; only a record starting inside it may run past its end, by at most
    // one record's data (count 0xFF less the address and checksum bytes: 251 for S2).
    const size_t rom = map.RomBytes();
    if (image.size() < rom || image.size() > rom + 251) __builtin_trap();
    if (!outcome.ok && std::any_of(image.begin(), image.end(), [](uint8_t b) { return b != 0xFF; }))
        __builtin_trap();
    // A file is taken only whole: its last record is an end record (S7, S8 or S9); a refused one names why.
    if (outcome.ok) {
        const QString last = fuzz::LastRecordLine(input->text);
        if (!last.startsWith(QLatin1String("S7")) && !last.startsWith(QLatin1String("S8")) &&
            !last.startsWith(QLatin1String("S9")))
            __builtin_trap();
    } else if (outcome.failure == ImportOutcome::Failure::None) {
        __builtin_trap();
    }
    return 0;
}
