// Frames of the RX boot-mode protocol, as pure functions. Multi-byte fields are big-endian.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace boot {
inline constexpr uint8_t kAck = 0x06;
inline constexpr uint8_t kIdProtected = 0x16;  // program/erase transition: ID code protection is on
inline constexpr uint8_t kMatchByte = 0x00;
inline constexpr uint8_t kMatchConfirm = 0x55;
inline constexpr uint8_t kMatchConfirmed = 0xE6;
inline constexpr int kMatchTries = 30;
inline constexpr uint32_t kEndAddress = 0xFFFFFFFFu;  // ends programming
inline constexpr uint8_t kEndBlock = 0xFF;            // ends erasure
inline constexpr size_t kPageSize = 256;
inline constexpr size_t kReplyBufferSize = 1280;
inline constexpr uint8_t kMemoryReadUserArea = 0x01;  // the memory read's area byte for the user ROM
inline constexpr size_t kLongReplyHeader = 5;         // a long reply's code and 4 size bytes before its data
// The error code of a frame whose checksum did not add up: it arrived damaged and nothing was done.
inline constexpr uint8_t kChecksumError = 0x11;
inline constexpr uint8_t kErrorResponseBit = 0x80;  // an error response is the command byte with this set

namespace cmd {
inline constexpr uint8_t kDeviceSelection = 0x10;
inline constexpr uint8_t kClockModeSelection = 0x11;
inline constexpr uint8_t kClockModeInquiry = 0x21;
inline constexpr uint8_t kNewBitRate = 0x3F;
inline constexpr uint8_t kProgramEraseTransition = 0x40;
inline constexpr uint8_t kUserAreaProgramming = 0x43;
inline constexpr uint8_t kErasureSelection = 0x48;
inline constexpr uint8_t kUserAreaBlankCheck = 0x4D;
inline constexpr uint8_t kProgram256 = 0x50;
inline constexpr uint8_t kMemoryRead = 0x52;
inline constexpr uint8_t kMemoryReadAlternate = 0xFF;
inline constexpr uint8_t kBlockErasure = 0x58;
inline constexpr uint8_t kBlockErasureByAddress = 0x59;
inline constexpr uint8_t kIdCodeCheck = 0x60;
inline constexpr uint8_t kSupportedDevice = 0x20;
inline constexpr uint8_t kMultiplicationRatio = 0x22;
inline constexpr uint8_t kOperatingFrequency = 0x23;
inline constexpr uint8_t kUserBootAreaInfo = 0x24;
inline constexpr uint8_t kUserAreaInfo = 0x25;
inline constexpr uint8_t kEraseBlockInfo = 0x26;
inline constexpr uint8_t kProgrammingSize = 0x27;
inline constexpr uint8_t kDataAreaAvailability = 0x2A;
inline constexpr uint8_t kDataAreaInfo = 0x2B;
inline constexpr uint8_t kUserBootAreaProgramming = 0x42;
inline constexpr uint8_t kUserBootAreaSumCheck = 0x4A;
inline constexpr uint8_t kUserAreaSumCheck = 0x4B;
inline constexpr uint8_t kUserBootAreaBlankCheck = 0x4C;
inline constexpr uint8_t kBootProgramStatus = 0x4F;
inline constexpr uint8_t kDataAreaSumCheck = 0x61;
inline constexpr uint8_t kReadLockBitStatus = 0x71;
inline constexpr uint8_t kLockBitDisable = 0x75;
inline constexpr uint8_t kLockBitProgram = 0x77;
inline constexpr uint8_t kLockBitEnable = 0x7A;
}  // namespace cmd
namespace reply {
inline constexpr uint8_t kClockModeInquiry = 0x31;
inline constexpr uint8_t kMemoryRead = 0x52;
inline constexpr uint8_t kSupportedDevice = 0x30;
inline constexpr uint8_t kMultiplicationRatio = 0x32;
inline constexpr uint8_t kOperatingFrequency = 0x33;
inline constexpr uint8_t kUserBootAreaInfo = 0x34;
inline constexpr uint8_t kUserAreaInfo = 0x35;
inline constexpr uint8_t kEraseBlockInfo = 0x36;
inline constexpr uint8_t kProgrammingSize = 0x37;
inline constexpr uint8_t kDataAreaAvailability = 0x3A;
inline constexpr uint8_t kDataAreaInfo = 0x3B;
inline constexpr uint8_t kBootProgramStatus = 0x5F;
inline constexpr uint8_t kUserBootAreaSumCheck = 0x5A;
inline constexpr uint8_t kUserAreaSumCheck = 0x5B;
inline constexpr uint8_t kDataAreaSumCheck = 0x71;
inline constexpr uint8_t kLockBitStatusError = 0xF1;  // error response to the lock-bit status read
}  // namespace reply
}  // namespace boot

// Two's complement of the 8-bit sum: a whole frame including its checksum sums to 0.
uint8_t BootSum(std::span<const uint8_t> bytes);

void AppendBigEndian32(std::vector<uint8_t>& out, uint32_t value);
void AppendBigEndian16(std::vector<uint8_t>& out, uint16_t value);

// Command byte, size byte, data, BootSum.
std::vector<uint8_t> BootFrame(uint8_t command, std::span<const uint8_t> data);
// 0x50, address, 256 data bytes, sum; the end address sends no data.
std::vector<uint8_t> Program256Frame(uint32_t address, std::span<const uint8_t> data);
std::vector<uint8_t> NewBitRateFrame(uint16_t rate100, uint16_t frequency100, uint8_t ratio1, uint8_t ratio2);
// 0x71/0x77, 0x04, 0x01, address bits 23-0, sum: the top 8 address bits are not sent.
std::vector<uint8_t> LockBitFrame(uint8_t command, uint32_t address);
std::vector<uint8_t> MemoryReadFrame(uint8_t area, uint32_t start, uint32_t size, bool alternateCode);
