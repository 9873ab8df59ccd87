// Intel HEX import: the file as read from disk (byte-order mark, line ends) into the image of a chosen map.
#include "tests/fuzz/fuzz_file_text.h"
#include "tests/fuzz/fuzz_input.h"
#include "writer/image_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t choice = in.Byte();
    // Any of the three CPU kinds and the 19 ROM sizes, the largest ones included.
    const TargetMap map = TargetMapFor(choice % 3, (choice >> 2) % 19);
    const auto text = fuzz::TextOf(in.Rest());
    if (!text) return 0;
    std::vector<uint8_t> image(map.RomBytes(), 0xFF);
    const size_t before = image.size();
    ImportIntelHexText(*text, map, image);
    // Only a record starting inside the ROM may run past its end, by at most one record's 255 bytes.
    if (image.size() > before + 255) __builtin_trap();
    return 0;
}
