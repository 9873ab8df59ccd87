#include "sim/sample_firmware.h"

#include <cstring>
#include <stdexcept>

#include "sim/cpu_profile.h"

namespace vk6sim {

namespace {

// xorshift32: small, fixed and the same on every platform.
struct Xorshift {
    uint32_t s;
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
};

struct Segment {
    uint32_t begin;  // offsets into the image
    uint32_t end;
};

// Code and constant tables; everything else up to the version page stays blank.
constexpr Segment kCodeSegments[] = {{0x00000, 0x18000}, {0x20000, 0x2C000}, {0x3A000, 0x3BF00}};
// Blank pages inside the code: alignment gaps a linker leaves.
constexpr uint32_t kBlankRunEvery = 0x4000;
constexpr uint32_t kBlankRunPages = 2;

}  // namespace

std::vector<uint8_t> MakeSampleFirmware(const std::string& romVersion9) {
    if (romVersion9.size() != 9) throw std::invalid_argument("ROM version must have 9 characters");
    std::vector<uint8_t> image(kSampleImageSize, 0xFF);
    uint32_t seed = 0x56B6u;
    for (char c : romVersion9) seed = seed * 31 + static_cast<uint8_t>(c);
    Xorshift rng{seed | 1};
    for (const auto& seg : kCodeSegments) {
        for (uint32_t page = seg.begin; page < seg.end; page += 256) {
            if (page != seg.begin && (page % kBlankRunEvery) < kBlankRunPages * 256) continue;
            for (uint32_t i = 0; i < 256; ++i) image[page + i] = static_cast<uint8_t>(rng.Next() >> 24);
            image[page] = 0xFD;  // never an all-blank page by chance
        }
    }
    // Last page below the boot area: the version block at its top.
    const uint32_t versionPage = kVersionBlockAddress - kSampleImageStart - 0xF0;
    for (uint32_t i = 0; i < 0xF0; ++i) image[versionPage + i] = static_cast<uint8_t>(i);
    const uint32_t block = kVersionBlockAddress - kSampleImageStart;
    std::memcpy(&image[block], "VK6ROM", 6);
    std::memcpy(&image[block + 6], romVersion9.data(), 9);
    image[block + 15] = 0x00;
    // Top 16 KB: the resident boot program and the vectors; fixed whatever the version.
    Xorshift boot{0xB007u};
    for (uint32_t i = kBootAreaStart - kSampleImageStart; i < kSampleImageSize; ++i)
        image[i] = static_cast<uint8_t>(boot.Next() >> 24);
    return image;
}

std::optional<std::string> VersionInImage(const std::vector<uint8_t>& image, uint32_t romStart) {
    if (kVersionBlockAddress < romStart) return std::nullopt;
    const uint64_t off = uint64_t{kVersionBlockAddress} - romStart;
    if (off + 16 > image.size()) return std::nullopt;
    if (std::memcmp(&image[off], "VK6ROM", 6) != 0 || image[off + 15] != 0x00) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(&image[off + 6]), 9);
}

}  // namespace vk6sim
