// The RX chips the R/W can carry, as data: one row per CPU kind with everything the boot-mode sequence does
// differently for it. Code asks the row; it never asks which chip it is.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "writer/target_map.h"

struct RatioPair {
    uint8_t ratio1;
    uint8_t ratio2;
};

// How the boot program takes its clock before the bit-rate change.
struct BootClock {
    bool selectsClockMode;     // asks the clock modes and selects the first one the chip lists
    bool sendsInputFrequency;  // false: the chip runs its boot program from its own clock and is sent 0
    std::optional<RatioPair> fixedRatios;  // sent instead of the configured ratios, and stored over them
};

enum class EraseAddressing : uint8_t {
    BlockNumber,   // BlockErasure (0x58) with a block number
    BlockAddress,  // BlockErasureByAddress (0x59) with a block's start address
};

// A run of erase blocks of one size, as the chip's manual lists its user ROM from the top address down.
struct BlockRun {
    uint32_t count;
    uint32_t bytes;
};

// The chip's erase blocks and how the update names and ends a series of them. Blocks are numbered 0, 1, ...
// from the top of the ROM down. The protected blocks hold the top 16 KB (the resident boot program) and
// are never erased; the update erases every block below them down to ROM start (writer/erase_plan.h).
struct ErasePlan {
    EraseAddressing addressing;
    uint32_t protectedBlocks;        // the n highest blocks
    std::span<const BlockRun> runs;  // the largest user ROM the chip comes with, top down
    uint32_t endMarker;              // the block number or address that ends the series
};

struct CpuProfile {
    int32_t settingsNumber;  // the CPU kind as the settings store it
    std::string_view name;   // as the settings dialog and the command line show it
    int dialogItem;          // position in the settings dialog's CPU list
    std::array<uint8_t, 4> deviceCode;
    uint8_t deviceSelectionAck;
    uint8_t transitionAck;  // program/erase state transition of a chip without ID code protection
    uint8_t idCodeAck;
    BootClock clock;
    ErasePlan erase;
};

// Every row, in the order the command line names them.
std::span<const CpuProfile> CpuProfiles();
const CpuProfile* CpuProfileByNumber(int32_t settingsNumber);
// Case-insensitive.
const CpuProfile* CpuProfileByName(const QString& name);
// The default kind's row; the one used for a settings number no row has.
const CpuProfile& DefaultCpuProfile();
const CpuProfile& CpuProfileOrDefault(int32_t settingsNumber);

// Names in command-line order, and in the settings dialog's order.
QStringList CpuNames();
QStringList CpuNamesInDialogOrder();
// "A, B or C": the names as a choice, in command-line order.
QString CpuNameChoice();
