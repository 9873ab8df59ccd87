#include "writer/boot/boot_frame.h"

#include <algorithm>

uint8_t BootSum(std::span<const uint8_t> bytes) {
    uint8_t sum = 0;
    for (const uint8_t byte : bytes) sum = static_cast<uint8_t>(sum + byte);
    return static_cast<uint8_t>(0x100 - sum);
}

void AppendBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void AppendBigEndian16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

std::vector<uint8_t> BootFrame(uint8_t command, std::span<const uint8_t> data) {
    std::vector<uint8_t> frame;
    frame.reserve(data.size() + 3);
    frame.push_back(command);
    frame.push_back(static_cast<uint8_t>(data.size()));
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(BootSum(frame));
    return frame;
}

std::vector<uint8_t> Program256Frame(uint32_t address, std::span<const uint8_t> data) {
    std::vector<uint8_t> frame;
    frame.reserve(boot::kPageSize + 6);
    frame.push_back(boot::cmd::kProgram256);
    AppendBigEndian32(frame, address);
    if (address != boot::kEndAddress) {
        // Exactly one page; a short page is padded with erased bytes.
        const size_t n = std::min(data.size(), boot::kPageSize);
        frame.insert(frame.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
        frame.insert(frame.end(), boot::kPageSize - n, 0xFF);
    }
    frame.push_back(BootSum(frame));
    return frame;
}

std::vector<uint8_t> NewBitRateFrame(uint16_t rate100, uint16_t frequency100, uint8_t ratio1,
                                     uint8_t ratio2) {
    std::vector<uint8_t> data;
    AppendBigEndian16(data, rate100);
    AppendBigEndian16(data, frequency100);
    data.push_back(0x02);  // two multiplication ratios follow
    data.push_back(ratio1);
    data.push_back(ratio2);
    return BootFrame(boot::cmd::kNewBitRate, data);
}

std::vector<uint8_t> MemoryReadFrame(uint8_t area, uint32_t start, uint32_t size, bool alternateCode) {
    std::vector<uint8_t> data{area};
    AppendBigEndian32(data, start);
    AppendBigEndian32(data, size);
    return BootFrame(alternateCode ? boot::cmd::kMemoryReadAlternate : boot::cmd::kMemoryRead, data);
}

std::vector<uint8_t> LockBitFrame(uint8_t command, uint32_t address) {
    const uint8_t data[] = {0x01, static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 8),
                            static_cast<uint8_t>(address)};
    return BootFrame(command, data);
}
