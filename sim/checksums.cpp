/*
 * Plain byte sums for boot and reader frames and a table-driven CRC, all stateless; the CRC table
 * is built at compile time.
 */
#include "sim/checksums.h"

#include <array>

namespace vk6sim {

uint8_t BootSum(std::span<const uint8_t> bytes) {
    unsigned sum = 0;
    for (uint8_t b : bytes) sum += b;
    // When the low byte of the sum is 0, the subtraction gives 0x100 and the cast brings it back
    // to 0.
    return static_cast<uint8_t>(0x100 - (sum & 0xFF));
}

uint8_t FrameSum(std::span<const uint8_t> bytes) {
    unsigned sum = 0;
    for (uint8_t b : bytes) sum += b;
    return static_cast<uint8_t>(sum & 0xFF);
}

namespace {

constexpr std::array<uint16_t, 256> MakeCrcTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : crc >> 1;
        table[i] = crc;
    }
    return table;
}

constexpr auto kCrcTable = MakeCrcTable();

}  // namespace

uint16_t Crc16X25(std::span<const uint8_t> bytes) {
    uint16_t crc = 0xFFFF;
    // The reflected form consumes the low bits first, so the index comes from the low byte; empty
    // input yields 0.
    for (uint8_t b : bytes) crc = static_cast<uint16_t>(kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8));
    return static_cast<uint16_t>(crc ^ 0xFFFF);
}

}  // namespace vk6sim
