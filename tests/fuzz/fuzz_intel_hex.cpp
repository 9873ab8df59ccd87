// Intel HEX import: the file as read from disk (byte-order mark, line ends) into the image of a chosen map.
#include "tests/fuzz/fuzz_file_text.h"
#include "writer/image_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto input = fuzz::ImportInputOf(data, size);
    if (!input) return 0;
    const TargetMap& map = input->map;
    std::vector<uint8_t> image(map.RomBytes(), 0xFF);
    const size_t before = image.size();
    ImportIntelHexText(input->text, map, image);
    // Only a record starting inside the ROM may run past its end, by at most one record's 255 bytes.
    if (image.size() > before + 255) __builtin_trap();
    return 0;
}
