// Inquiries: what the chip tells about itself, and the status inquiry.
#include <algorithm>
#include <string>

#include "sim/big_endian.h"
#include "sim/boot_program.h"

namespace vk6sim {

// The inner length covers code and name together: an eight-character name gives 4 + 8 = 12, and 14
// data bytes in all.
void BootProgram::AnswerSupportedDevices(const BootCommand& c, const Frame&) {
    const std::string name = profile_.name;
    std::vector<uint8_t> d;
    d.reserve(2 + profile_.deviceCode.size() + name.size());
    d.push_back(1);  // one device
    d.push_back(static_cast<uint8_t>(profile_.deviceCode.size() + name.size()));
    d.insert(d.end(), profile_.deviceCode.begin(), profile_.deviceCode.end());
    d.insert(d.end(), name.begin(), name.end());
    Inquiry(c, d);
}

void BootProgram::AnswerClockModes(const BootCommand& c, const Frame&) {
    Inquiry(c, profile_.clockModes);
}

// The same list is sent once per clock, matching SelectNewBitRate, which checks both ratios
// against it. Four ratios make 1 + 2 * 5 = 11 data bytes.
void BootProgram::AnswerRatios(const BootCommand& c, const Frame&) {
    std::vector<uint8_t> d = {2};
    for (int clock = 0; clock < 2; ++clock) {
        d.push_back(static_cast<uint8_t>(profile_.ratios.size()));
        d.insert(d.end(), profile_.ratios.begin(), profile_.ratios.end());
    }
    Inquiry(c, d);
}

// The leading 2 must agree with the length of profile_.clocks; two limits of two bytes each per
// clock make 9 data bytes.
void BootProgram::AnswerOperatingFrequencies(const BootCommand& c, const Frame&) {
    std::vector<uint8_t> d = {2};
    for (const auto& clock : profile_.clocks) {
        PutBe16(d, clock.minCentiMHz);
        PutBe16(d, clock.maxCentiMHz);
    }
    Inquiry(c, d);
}

void BootProgram::AnswerUserBootArea(const BootCommand& c, const Frame&) {
    Inquiry(c, {0});  // no user boot area on this module
}

// One area, given by its first and last address, both inclusive.
void BootProgram::AnswerUserArea(const BootCommand& c, const Frame&) {
    std::vector<uint8_t> d = {1};
    PutBe32(d, flash_.romStart());
    PutBe32(d, kRomEnd);
    Inquiry(c, d);
}

// One inquiry reply holds at most 31 areas; the count says how many blocks there are in all.
void BootProgram::AnswerEraseBlocks(const BootCommand& c, const Frame&) {
    const auto blocks = EraseBlocks(config_.cpu, flash_.romStart());
    std::vector<uint8_t> d = {static_cast<uint8_t>(std::min<size_t>(blocks.size(), 255))};
    // 31 areas take 1 + 31 * 8 = 249 data bytes. A 32nd would make 257, more than the size byte in
    // Inquiry can hold.
    for (size_t i = 0; i < blocks.size() && i < 31; ++i) {
        PutBe32(d, blocks[i].start);
        // The last address is inclusive. For a block at the top of memory the sum wraps to 0 and
        // the subtraction brings it to 0xFFFFFFFF, as unsigned arithmetic allows.
        PutBe32(d, blocks[i].start + blocks[i].size - 1);
    }
    Inquiry(c, d);
}

void BootProgram::AnswerProgrammingSize(const BootCommand& c, const Frame&) {
    std::vector<uint8_t> d;
    // Two bytes, 0x01 0x00, since 256 does not fit in one.
    PutBe16(d, kPageDataSize);
    Inquiry(c, d);
}

void BootProgram::AnswerDataAreaAvailability(const BootCommand& c, const Frame&) {
    Inquiry(c, {0x00});  // the data flash is not modelled: none
}

void BootProgram::AnswerDataAreas(const BootCommand& c, const Frame&) {
    Inquiry(c, {0x00});
}

// Inquiry leaves error_ alone, so asking again gives the same answer until another command sets or
// clears it.
void BootProgram::AnswerStatus(const BootCommand& c, const Frame&) {
    Inquiry(c, {status(), error_});
}

}  // namespace vk6sim
