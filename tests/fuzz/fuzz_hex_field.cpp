// HexFieldValue: any line, any position and length, the extreme ints included.
#include "tests/fuzz/fuzz_input.h"
#include "writer/image/image_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const auto position = static_cast<int32_t>(in.U32());
    const auto length = static_cast<int32_t>(in.U32());
    const QString line = QString::fromLatin1(in.Rest());
    const uint32_t value = HexFieldValue(line, position, length);
    // Eight or fewer characters inside the line can make a value; an empty field is 0.
    if (length <= 0 && value != 0) __builtin_trap();
    return 0;
}
