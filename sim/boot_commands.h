// The boot program's command set as one table: which byte, in which phases, how its frame is laid out,
// what it answers and which handler acts on it. Framing, the frame log and the dispatch all read it, so a
// new command is one row in boot_commands.cpp plus its handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/boot_phase.h"

namespace vk6sim {

class BootProgram;
struct BootCommand;

using BootHandler = void (BootProgram::*)(const BootCommand& command, const std::vector<uint8_t>& frame);

inline constexpr uint8_t kBootAck = 0x06;
inline constexpr size_t kPageDataSize = 256;

// How a command's frame is laid out on the wire.
struct FrameShape {
    enum Kind : uint8_t {
        kCommandOnly,  // the command byte alone, no checksum
        kSizeByte,     // command, size, data, checksum
        kPage,         // command, address, 256 data bytes, checksum; an all-ones address ends, without data
    };
    Kind kind;
    uint8_t dataSize;  // kSizeByte: the size the command takes; another is refused with a data length error
};

inline constexpr FrameShape kCommandOnly{FrameShape::kCommandOnly, 0};
inline constexpr FrameShape kPage{FrameShape::kPage, 0};
constexpr FrameShape SizeByte(uint8_t dataSize) {
    return {FrameShape::kSizeByte, dataSize};
}

// What the command answers first when it succeeds; nullopt: its handler picks the byte (the chip's own
// acknowledgement, a lock bit's state) or it is always refused.
using BootReply = std::optional<uint8_t>;
inline constexpr BootReply kHandlerReply = std::nullopt;

struct BootCommand {
    uint8_t command;
    const char* name;  // frame log and report
    PhaseSet phases;   // in any other phase it is refused with a command error
    FrameShape frame;
    BootReply reply;
    const char* endName;  // frame log name of its end marker (data all 0xFF), or nullptr
    BootHandler handler;
};

// Every command, one row each; the table lives in boot_commands.cpp.
std::span<const BootCommand> BootCommands();
// nullptr: not a command of this boot program (answered as a command error in every phase).
const BootCommand* FindBootCommand(uint8_t command);

// A refusal answers the command byte with its top bit set, then the error code.
constexpr uint8_t ErrorReplyFor(uint8_t command) {
    return static_cast<uint8_t>(command | 0x80);
}

// Length of the frame that starts `buffer` (not empty); 0 while the header that tells it is still missing.
size_t BootFrameLength(const std::vector<uint8_t>& buffer);
// The frame ends a programming or an erasure: its address or block number is all ones.
bool IsEndMarker(const BootCommand& command, const std::vector<uint8_t>& frame);
// The frame's name in the frame log; `command` may be nullptr.
const char* FrameLogName(const BootCommand* command, const std::vector<uint8_t>& frame);

}  // namespace vk6sim
