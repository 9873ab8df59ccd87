// The deterministic sample firmware: the build embeds the new one in the tool, the simulated R/W starts with
// the older one, so an update visibly changes the ROM version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vk6sim {

inline constexpr uint32_t kSampleImageSize = 262144;  // 0xFFFC0000-0xFFFFFFFF
inline constexpr uint32_t kSampleImageStart = 0xFFFC0000;
inline constexpr char kSampleVersionNew[] = "V1.02.000";
inline constexpr char kSampleVersionOld[] = "V1.01.000";

// Code-like bytes in the lower part, runs of blank 256-byte pages between them, non-blank bytes in the top
// 16 KB and the version block "VK6ROM" + 9-character version + 0x00 at 0xFFFFBFF0. romVersion9 must have
// exactly 9 characters (std::invalid_argument otherwise).
std::vector<uint8_t> MakeSampleFirmware(const std::string& romVersion9);

// The version of an image's version block; `image` maps `romStart`..0xFFFFFFFF. nullopt without a block.
std::optional<std::string> VersionInImage(const std::vector<uint8_t>& image, uint32_t romStart);

}  // namespace vk6sim
