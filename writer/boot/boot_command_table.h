// Every command the tool sends to the RX boot program, in one table: its byte, what answers it, its name
// in the failure texts and how long its answer may take. The commands, the failure names, the inquiries,
// the boot menu and the update steps all read it; adding a command is one row (and its decoder).
#pragma once

#include <cstdint>
#include <span>

#include "writer/detail_text.h"

// The resident boot program's own commands beside the RX boot protocol's.
namespace boot::cmd {
inline constexpr uint8_t kChecksum = 0x9F;  // answered by 0x9F and the 16-bit CRC of the user ROM
inline constexpr uint8_t kRestart = 0x9D;   // answered by 0x9D, then the module restarts
}  // namespace boot::cmd

struct BootCommandInfo {
    uint8_t command;
    // What a good answer starts with: the reply code of a sized reply, else the one-byte answer (the CPU
    // kind may name its own acknowledgement for device selection, the transition and the ID code).
    uint8_t reply;
    // Bytes of the reply's size field: 0 for a one-byte answer, 1 for an inquiry, 4 for the memory read.
    uint8_t sizeBytes;
    uint32_t timeoutMs;
    const char* name;  // QT_TRANSLATE_NOOP("LinkFailure", …)
};

std::span<const BootCommandInfo> BootCommands();
// The row of a command byte; nullptr for a byte no row has.
const BootCommandInfo* FindBootCommand(uint8_t command);
// The row of a command the tool sends (a compile-time constant of boot_frame.h or above).
const BootCommandInfo& BootCommand(uint8_t command);

// "name (0xNN)" for a command the table has, "コマンド 0xNN" for any other byte.
DetailText BootCommandName(uint8_t command);
