// Facts about the RX chips the R/W can carry, as data rather than branches.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vk6sim {

enum class CpuKind { Rx231 = 5, Rx630 = 6, Rx63T = 7 };

struct ClockRange {
    uint16_t minCentiMHz;
    uint16_t maxCentiMHz;
};

struct CpuProfile {
    CpuKind kind;
    const char* name;  // product name in the supported-device inquiry
    std::array<uint8_t, 4> deviceCode;
    uint8_t deviceSelectAck;  // 0x46 on the RX231, 0x06 otherwise
    uint8_t programStateAck;  // transition and ID code check acknowledgement
    bool eraseByAddress;      // RX231: 2 KB blocks named by address; others: numbered blocks
    bool clockModeOptional;   // RX231 boot program goes on to the bit rate without a clock mode
    std::vector<uint8_t> clockModes;
    std::vector<uint8_t> ratios;  // multiplication ratios accepted for both clocks
    std::array<ClockRange, 2> clocks;
    ClockRange inputClock;  // checked only where the chip uses the input frequency
};

const CpuProfile& ProfileFor(CpuKind kind);
std::optional<CpuKind> ParseCpuKind(const std::string& text);  // "RX231", "rx630", "5", ...
const char* CpuName(CpuKind kind);

// Erase blocks of the user ROM. RX231: 2 KB each. RX630/RX63T: numbered from the top down, 4 KB, then
// 16 KB, 32 KB and 64 KB blocks (cpu_profile.cpp has the table).
struct EraseBlock {
    uint32_t start;
    uint32_t size;
};
std::optional<EraseBlock> NumberedBlock(uint32_t number, uint32_t romStart);
// All erase blocks of the ROM, ordered as the chip lists them (block 0 / top address first).
std::vector<EraseBlock> EraseBlocks(CpuKind kind, uint32_t romStart);

// ROM sizes the settings offer, as labels ("256K", "1.5M"); nullopt when the text names none.
std::optional<uint32_t> ParseRomSize(const std::string& text);

constexpr uint32_t kRomEnd = 0xFFFFFFFF;
constexpr uint32_t kCrcEnd = 0xFFFFBFFF;         // top of the area the update writes and checks
constexpr uint32_t kBootAreaStart = 0xFFFFC000;  // top 16 KB: the resident boot program
constexpr uint32_t kVersionBlockAddress = 0xFFFFBFF0;

}  // namespace vk6sim
