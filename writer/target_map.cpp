#include "writer/target_map.h"

#include "writer/cpu_profiles.h"

namespace {

// ROM start by ROM size index. "4K" to "24K", "192K" and "320K" have no map of their own and share the
// 64 KB map, like every index outside the list.
constexpr uint32_t k64KStart = 0xFFFF0000u;
constexpr std::array<uint32_t, kRomSizeLabels.size()> kRomStartByIndex = {
    k64KStart,   k64KStart,   k64KStart,   k64KStart,   k64KStart,    // 4K 8K 12K 16K 24K
    0xFFFF8000u, 0xFFFF4000u, k64KStart,   0xFFFE8000u, 0xFFFE0000u,  // 32K 48K 64K 96K 128K
    k64KStart,   0xFFFC0000u, k64KStart,   0xFFFA0000u, 0xFFF80000u,  // 192K 256K 320K 384K 512K
    0xFFF40000u, 0xFFF00000u, 0xFFE80000u, 0xFFE00000u,               // 768K 1M 1.5M 2M
};

}  // namespace

std::array<uint8_t, 4> DeviceCodeFor(int32_t cpuKind) {
    return CpuProfileOrDefault(cpuKind).deviceCode;
}

uint32_t RomStartFor(int32_t romSizeIndex) {
    if (romSizeIndex < 0 || romSizeIndex >= static_cast<int32_t>(kRomStartByIndex.size())) return k64KStart;
    return kRomStartByIndex[static_cast<size_t>(romSizeIndex)];
}

TargetMap TargetMapFor(int32_t cpuKind, int32_t romSizeIndex) {
    TargetMap map;
    map.deviceCode = DeviceCodeFor(cpuKind);
    map.romStart = RomStartFor(romSizeIndex);
    map.romEnd = kRomEnd;
    map.crcEnd = kCrcEnd;
    return map;
}
