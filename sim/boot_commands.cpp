/*
 * Describes the boot protocol's commands in one table and answers questions about received bytes
 * from it. A frame's first byte finds its row; the row's frame shape tells how many bytes belong
 * to the frame, and its end marker's name tells whether a frame of all-ones data closes a
 * programming or an erasure. Each row also carries the phases that accept the command and the
 * BootProgram method that handles it. Nothing here keeps state between calls.
 */
#include "sim/boot_commands.h"

#include <algorithm>

#include "sim/big_endian.h"
#include "sim/boot_program.h"

namespace vk6sim {

namespace {

using P = BootPhase;
using B = BootProgram;

// Every phase that takes command frames (matching and the new-rate confirmation take single bytes).
constexpr PhaseSet kAnyPhase = {P::DeviceSelectWait, P::ClockModeWait, P::BitRateWait,     P::TransitionWait,
                                P::IdCheckWait,      P::CommandWait,   P::ProgramDataWait, P::EraseBlockWait};
// Inquiries: from the device selection on, but not while a programming or an erasure is selected.
constexpr PhaseSet kInquiryPhases = {P::DeviceSelectWait, P::ClockModeWait, P::BitRateWait,
                                     P::TransitionWait,   P::IdCheckWait,   P::CommandWait};
constexpr PhaseSet kDeviceSelect = {P::DeviceSelectWait};
// Still accepted while the bit rate is awaited, so a clock mode can be selected again before the
// rate is.
constexpr PhaseSet kClockMode = {P::ClockModeWait, P::BitRateWait};
// A chip whose clock mode is optional takes the bit rate in ClockModeWait too (BootProgram::Accepts).
constexpr PhaseSet kBitRate = {P::BitRateWait};
// Includes CommandWait, so the transition command is also accepted once commands are already being
// taken.
constexpr PhaseSet kTransition = {P::TransitionWait, P::CommandWait};
constexpr PhaseSet kIdCheck = {P::IdCheckWait};
constexpr PhaseSet kProgramErase = {P::CommandWait};
constexpr PhaseSet kProgramming = {P::ProgramDataWait};
constexpr PhaseSet kErasure = {P::EraseBlockWait};

constexpr size_t kPageHeader = 5;  // command and address; data and checksum follow
// As a page address this means the end of programming, and no page data follows it.
constexpr uint32_t kEndAddress = 0xFFFFFFFF;

// Compares every pair of rows. Being constexpr, it lets the static_assert on the table stop the
// build when a command byte is listed twice.
constexpr bool EachCommandOnce(std::span<const BootCommand> commands) {
    for (size_t i = 0; i < commands.size(); ++i)
        for (size_t j = i + 1; j < commands.size(); ++j)
            if (commands[i].command == commands[j].command) return false;
    return true;
}

}  // namespace

// The table is static, so the span, and the row pointers FindBootCommand returns, stay valid for
// the whole run. A new command needs a row here: its frame shape sets how many bytes
// BootFrameLength takes for it, and an end marker's name makes IsEndMarker look for all-ones data.
std::span<const BootCommand> BootCommands() {
    static constexpr BootCommand kCommands[] = {
        // command, name (frame log, report), accepted in, frame, reply, end marker's name, handler
        {0x10, "DeviceSelection", kDeviceSelect, SizeByte(4), kHandlerReply, nullptr, &B::SelectDevice},
        {0x11, "ClockModeSelection", kClockMode, SizeByte(1), kBootAck, nullptr, &B::SelectClockMode},
        {0x20, "SupportedDeviceInquiry", kInquiryPhases, kCommandOnly, 0x30, nullptr,
         &B::AnswerSupportedDevices},
        {0x21, "ClockModeInquiry", kInquiryPhases, kCommandOnly, 0x31, nullptr, &B::AnswerClockModes},
        {0x22, "MultiplicationRatioInquiry", kInquiryPhases, kCommandOnly, 0x32, nullptr, &B::AnswerRatios},
        {0x23, "OperatingFrequencyInquiry", kInquiryPhases, kCommandOnly, 0x33, nullptr,
         &B::AnswerOperatingFrequencies},
        {0x24, "UserBootAreaInfoInquiry", kInquiryPhases, kCommandOnly, 0x34, nullptr,
         &B::AnswerUserBootArea},
        {0x25, "UserAreaInfoInquiry", kInquiryPhases, kCommandOnly, 0x35, nullptr, &B::AnswerUserArea},
        {0x26, "EraseBlockInfoInquiry", kInquiryPhases, kCommandOnly, 0x36, nullptr, &B::AnswerEraseBlocks},
        {0x27, "ProgrammingSizeInquiry", kInquiryPhases, kCommandOnly, 0x37, nullptr,
         &B::AnswerProgrammingSize},
        {0x2A, "DataAreaAvailabilityInquiry", kInquiryPhases, kCommandOnly, 0x3A, nullptr,
         &B::AnswerDataAreaAvailability},
        {0x2B, "DataAreaInfoInquiry", kInquiryPhases, kCommandOnly, 0x3B, nullptr, &B::AnswerDataAreas},
        {0x3F, "NewBitRateSelection", kBitRate, SizeByte(7), kBootAck, nullptr, &B::SelectNewBitRate},
        {0x40, "ProgramEraseStateTransition", kTransition, kCommandOnly, kHandlerReply, nullptr,
         &B::EnterProgramErase},
        {0x42, "UserBootAreaProgrammingSelection", kProgramErase, kCommandOnly, kHandlerReply, nullptr,
         &B::SelectUserBootArea},
        {0x43, "UserAreaProgrammingSelection", kProgramErase, kCommandOnly, kBootAck, nullptr,
         &B::SelectUserArea},
        {0x48, "ErasureSelection", kProgramErase, kCommandOnly, kBootAck, nullptr, &B::SelectErasure},
        {0x4A, "UserBootAreaSumCheck", kProgramErase, kCommandOnly, 0x5A, nullptr, &B::SumUserBootArea},
        {0x4B, "UserAreaSumCheck", kProgramErase, kCommandOnly, 0x5B, nullptr, &B::SumUserArea},
        {0x4C, "UserBootAreaBlankCheck", kProgramErase, kCommandOnly, kBootAck, nullptr,
         &B::CheckUserBootAreaBlank},
        {0x4D, "UserAreaBlankCheck", kProgramErase, kCommandOnly, kBootAck, nullptr, &B::CheckUserAreaBlank},
        {0x4F, "BootProgramStatusInquiry", kAnyPhase, kCommandOnly, 0x5F, nullptr, &B::AnswerStatus},
        {0x50, "Program256Bytes", kProgramming, kPage, kBootAck, "ProgramEnd", &B::ProgramPage},
        {0x52, "MemoryRead", kProgramErase, SizeByte(9), 0x52, nullptr, &B::ReadMemory},
        {0x58, "BlockErasure", kErasure, SizeByte(1), kBootAck, "EraseEnd", &B::EraseNumberedBlock},
        {0x59, "BlockErasureByAddress", kErasure, SizeByte(4), kBootAck, "EraseEnd", &B::EraseBlockAtAddress},
        {0x60, "IdCodeCheck", kIdCheck, SizeByte(16), kHandlerReply, nullptr, &B::CheckIdCode},
        {0x61, "DataAreaSumCheck", kProgramErase, kCommandOnly, 0x71, nullptr, &B::SumDataArea},
        {0x71, "ReadLockBitStatus", kProgramErase, SizeByte(4), kHandlerReply, nullptr, &B::ReadLockBit},
        {0x75, "LockBitDisable", kProgramErase, kCommandOnly, kBootAck, nullptr, &B::DisableLocking},
        {0x77, "LockBitProgram", kProgramErase, SizeByte(4), kBootAck, nullptr, &B::ProgramLockBit},
        {0x7A, "LockBitEnable", kProgramErase, kCommandOnly, kBootAck, nullptr, &B::EnableLocking},
        {0x9D, "Restart", kAnyPhase, kCommandOnly, 0x9D, nullptr, &B::Restart},
        {0x9F, "Checksum", kAnyPhase, kCommandOnly, 0x9F, nullptr, &B::AnswerChecksum},
        // 0xFF reads memory as well, answering with 0x52's code.
        {0xFF, "MemoryRead", kProgramErase, SizeByte(9), 0x52, nullptr, &B::ReadMemory},
    };
    static_assert(EachCommandOnce(kCommands), "a second row for a command byte would never be reached");
    return kCommands;
}

// Returns null for a byte without a row; BootFrameLength and FrameLogName both handle that case.
const BootCommand* FindBootCommand(uint8_t command) {
    const auto commands = BootCommands();
    const auto row = std::find_if(commands.begin(), commands.end(),
                                  [command](const BootCommand& c) { return c.command == command; });
    return row == commands.end() ? nullptr : &*row;
}

// Gives the length of the frame at the start of the buffer, or 0 while too few bytes are there to
// tell. The result can exceed the buffer's size, which means the rest of the frame is still to
// come. The buffer must hold at least one byte, since the first is read unchecked.
size_t BootFrameLength(const std::vector<uint8_t>& buffer) {
    const BootCommand* command = FindBootCommand(buffer[0]);
    // An unknown command byte counts as a frame of one byte, so it can be taken off the buffer
    // alone.
    switch (command ? command->frame.kind : FrameShape::kCommandOnly) {
        case FrameShape::kCommandOnly:
            return 1;
        case FrameShape::kSizeByte:
            // Follows the size byte received, not the row's dataSize: 0x10 with size 4 gives 7
            // bytes, and with size 5 it gives 8.
            return buffer.size() < 2 ? 0 : size_t{buffer[1]} + 3;  // with command, size and checksum
        case FrameShape::kPage:
            // The address decides between the two lengths, so nothing can be said before all of
            // its four bytes are in.
            if (buffer.size() < kPageHeader) return 0;
            // The end frame is 6 bytes long: the command, four address bytes of 0xFF and the
            // checksum. Waiting for page data after that address would leave the frame incomplete.
            return Be32(&buffer[1]) == kEndAddress ? kPageHeader + 1 : kPageHeader + kPageDataSize + 1;
    }
    return 1;
}

// Tells whether a complete frame is the one that closes a programming or an erasure; commands
// without an end marker's name give false at once. It looks at the length and the marker bytes
// only, not at the checksum or the value of the size byte.
bool IsEndMarker(const BootCommand& command, const std::vector<uint8_t>& frame) {
    if (command.endName == nullptr) return false;
    // A page's end marker is its address; an erasure's the data after the size byte.
    const bool page = command.frame.kind == FrameShape::kPage;
    // For 0x50 the marker is bytes 1 to 4 of 6. For 0x58 it is byte 2 of 4, and for 0x59 bytes 2
    // to 5 of 7.
    const size_t first = page ? 1 : 2;
    const size_t length = page ? kPageHeader - 1 : command.frame.dataSize;
    // Keeps the range below inside the frame, and rules out a frame of another length, such as a
    // page with its data.
    if (frame.size() != first + length + 1) return false;
    return std::all_of(frame.begin() + first, frame.begin() + first + length,
                       [](uint8_t b) { return b == 0xFF; });
}

// The row may be null, as FindBootCommand gives it for an unknown byte. One command byte can get
// two names: 0x58 is logged as "BlockErasure" with block 3, but as "EraseEnd" with 0xFF.
const char* FrameLogName(const BootCommand* command, const std::vector<uint8_t>& frame) {
    if (command == nullptr) return "Unknown";
    return IsEndMarker(*command, frame) ? command->endName : command->name;
}

}  // namespace vk6sim
