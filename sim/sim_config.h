// Everything the simulated R/W can be told, as plain fields; the vk6sim options map onto these one to one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/cpu_profile.h"
#include "sim/faults.h"
#include "sim/sim_keys.h"

namespace vk6sim {

// Device-side times, close to an RX231 at 54 MHz. Applied only while wire timing is on; the report counts
// them either way.
struct DeviceTimes {
    uint32_t restartMs = 300;       // reset until the firmware or boot program listens again
    uint32_t blockEraseUs = 12000;  // per 2 KB of an erase block (a 16 KB block takes eight times as long)
    uint32_t pageProgramUs = 1800;  // one 256-byte page
    uint32_t checksumUs = 9000;     // CRC / sum over the user area
    uint32_t blankCheckUs = 2000;
    uint32_t replyUs = 500;         // reader firmware: frame in to reply out
    uint32_t eepromWriteUs = 4000;  // per command that changes the EEPROM
    uint32_t frameGapMs = 100;      // a frame left incomplete this long is dropped
};

struct SimConfig {
    CpuKind cpu = CpuKind::Rx231;
    uint32_t romSize = 256 * 1024;
    uint32_t readerSpeed = 19200;                // the reader firmware's own line speed
    std::string model = "M517H9   ";             // 9 characters, padded with blanks
    std::optional<std::string> programModeCode;  // unset: from the key settings
    std::optional<IdCode> idCode;                // set: the chip's ID code protection is on with this code
    uint64_t seed = 1;
    bool wireTiming = false;         // pace bytes and device times in real time
    uint32_t bitRateMatchZeros = 1;  // 0x00 bytes the boot program needs before it answers
    uint32_t maxBitRate = 1000000;   // highest new bit rate the boot program accepts
    // A USB serial adapter between module and tool: bytes to the tool are held until this many ms passed
    // since the first of them or a 62-byte packet filled (0: a direct line).
    uint32_t adapterLatencyMs = 0;
    uint16_t txPower = 245;  // measured transmitter power while the transmitter is on
    uint32_t serial = 0;     // the module's serial number, part of its factory EEPROM data
    DeviceTimes times;
    FaultConfig faults;
    std::string stateDir;                          // keep flash and EEPROM here across runs
    std::optional<std::vector<uint8_t>> firmware;  // initial flash (top-aligned); unset: older sample image
    std::string comDir;                            // with comNumber: directory for the COMn link
    int comNumber = 0;
};

}  // namespace vk6sim
