// Checksums the R/W computes on its side of the wire. Kept apart from the tool's own helpers on purpose:
// a fault in one side's arithmetic must not be mirrored by the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vk6sim {

// Two's complement of the 8-bit sum: a whole boot frame including this byte sums to 0.
uint8_t BootSum(std::span<const uint8_t> bytes);

// Low 8 bits of the plain sum (reader frames: STX through ETX).
uint8_t FrameSum(std::span<const uint8_t> bytes);

// CRC-16/X-25: reflected 0x1021, init 0xFFFF, final XOR 0xFFFF.
uint16_t Crc16X25(std::span<const uint8_t> bytes);

}  // namespace vk6sim
