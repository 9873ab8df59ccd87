// The settings record the main window owns, and the block of it the writer controller copies.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// CPU kinds as the settings store them; the numbers never change. What each kind means to the boot-mode
// sequence is its row in writer/cpu_profiles.cpp.
namespace cpu_kind {
inline constexpr int32_t kRX231 = 5;
inline constexpr int32_t kRX630 = 6;
inline constexpr int32_t kRX63T = 7;
}  // namespace cpu_kind

// Serial and target block: copied whole into the controller and back by the reader scan.
struct SerialTargetBlock {
    int32_t portNumber = 1;
    int32_t speed = 19200;     // bit/s of the R/W's own command protocol
    int32_t parity = 0;        // 0 none, 1 odd, 2 even, 3 mark, 4 space (low 8 bits used)
    int32_t flowControl = 0;   // 1 hardware, 2 software, else none
    int32_t rwSpeedIndex = 4;  // preselects the hidden write-speed choice of the port dialog
    uint8_t ratio1 = 4;        // clock multiplication ratios of the boot-mode bit-rate change
    uint8_t ratio2 = 2;
    float inputFrequencyMHz = 13.56f;
    int32_t newBitRate = 115200;         // boot-mode bit rate after bit-rate matching
    int32_t cpuKind = cpu_kind::kRX231;  // the default kind
    int32_t romSizeIndex = 11;           // "256K"

    bool operator==(const SerialTargetBlock&) const = default;
};

// Settings that stay with the main window; the controller only gets the three display switches.
struct MainWindowSettings {
    int32_t resetWaitMs = 1000;
    bool debugDisplay = false;
    bool transmitLog = false;
    bool receiveLog = false;
    bool eepromRestore = false;
    // Before anything is erased, compare the module's checksum with the image's; equal: nothing is written.
    bool skipIfCurrent = false;
    // After the CRC and the user-area sum: every written page read back and compared byte for byte.
    bool verifyReadback = false;
    // The boot program's bit rate: the fixed newBitRate, or the fastest of these the module accepts.
    bool autoBitRate = false;
    std::vector<int32_t> autoBitRates;  // fastest first; empty: the default list
    // The link proof before the erase (always with the automatic rate): with the fixed rate too.
    bool proveFixedBitRate = false;
    // One audit line per update run, appended to this file (empty: DefaultAuditLogFile()).
    bool auditLog = false;
    QString auditLogFile;
    bool scanModeInit = false;
    bool userBootMode = true;

    bool operator==(const MainWindowSettings&) const = default;
};

struct WriterSettings {
    SerialTargetBlock block;
    MainWindowSettings main;
};
