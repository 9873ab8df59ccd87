// CRC-16/X-25 (reflected 0x1021, init 0xFFFF, final XOR 0xFFFF), the checksum the R/W computes over its ROM.
#pragma once

#include <cstdint>
#include <span>

uint16_t Crc16X25(std::span<const uint8_t> bytes);
