// The target memory map: the device code of the CPU kind (writer/cpu_profiles.h), ROM starts per ROM size
// index.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

struct TargetMap {
    std::array<uint8_t, 4> deviceCode{};  // 4 ASCII characters sent by the device selection
    uint32_t romStart = 0;
    uint32_t romEnd = 0;
    uint32_t crcEnd = 0;  // the top 16 KB above it hold the resident boot program

    // Bytes from ROM start to ROM end, both included: the length of an image for this map.
    size_t RomBytes() const { return size_t{romEnd - romStart} + 1; }

    bool operator==(const TargetMap&) const = default;
};

inline constexpr uint32_t kRomEnd = 0xFFFFFFFFu;
inline constexpr uint32_t kCrcEnd = 0xFFFFBFFFu;

// The 19 labels of the ROM size choice, index 0 to 18.
inline constexpr std::array<std::string_view, 19> kRomSizeLabels = {
    "4K",   "8K",   "12K",  "16K",  "24K",  "32K",  "48K", "64K",  "96K", "128K",
    "192K", "256K", "320K", "384K", "512K", "768K", "1M",  "1.5M", "2M"};

// A CPU kind no row has gets the default kind's code.
std::array<uint8_t, 4> DeviceCodeFor(int32_t cpuKind);
uint32_t RomStartFor(int32_t romSizeIndex);
TargetMap TargetMapFor(int32_t cpuKind, int32_t romSizeIndex);
