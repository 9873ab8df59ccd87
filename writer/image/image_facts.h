// Facts of the bytes the update writes, as pure functions: the 32-bit byte sum the boot program's user-area
// sum check answers with, the SHA-256 that names an image in reports, and the version block the firmware
// reports its ROM version from.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

#include "writer/target_map.h"

// Every byte added into 32 bits, as the boot program sums its user area.
uint32_t ByteSum(std::span<const uint8_t> bytes);

// The image from ROM start through the CRC end: what the update writes and checks (the CRC's range).
std::span<const uint8_t> WrittenPart(std::span<const uint8_t> image, const TargetMap& map);

// SHA-256 of the written part, as 64 lowercase hex digits.
QString WrittenPartSha256(std::span<const uint8_t> image, const TargetMap& map);

// The version block at 0xFFFFBFF0: "VK6ROM", the 9-character ROM version, 0x00. nullopt when the image
// does not hold one there.
inline constexpr uint32_t kVersionBlockAddress = 0xFFFFBFF0u;
std::optional<QString> ImageRomVersion(std::span<const uint8_t> image, const TargetMap& map);
