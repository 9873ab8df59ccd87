// Intel HEX import: the file as read from disk (byte-order mark, line ends) into the image of a chosen map.
#include <algorithm>

#include "tests/fuzz/fuzz_file_text.h"
#include "writer/image/image_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto input = fuzz::ImportInputOf(data, size);
    if (!input) return 0;
    const TargetMap& map = input->map;
    std::vector<uint8_t> image(map.RomBytes(), 0xFF);
    const size_t before = image.size();
    const ImportOutcome outcome = ImportIntelHexText(input->text, map, image);
    // Only a record starting inside the ROM may run past its end, by at most one record's 255 bytes.
    if (image.size() > before + 255) __builtin_trap();
    // A file is taken only whole: its last record is the end record (type 01). A refused one names why and
    // leaves nothing of itself in the image.
    if (outcome.ok) {
        const QString last = fuzz::LastRecordLine(input->text);
        if (!last.startsWith(QLatin1Char(':')) || last.mid(7, 2) != QLatin1String("01")) __builtin_trap();
    } else {
        if (outcome.failure == ImportOutcome::Failure::None) __builtin_trap();
        if (std::any_of(image.begin(), image.end(), [](uint8_t b) { return b != 0x00; })) __builtin_trap();
    }
    return 0;
}
