// What the reader firmware and the boot program see of the module around them: the UART, the clock of
// device work, restarts and the records kept for tests and the report.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/faults.h"

namespace vk6sim {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

class DeviceServices {
  public:
    virtual ~DeviceServices() = default;
    // Queue bytes on the UART at the speed the device runs at now, after the device work done so far.
    virtual void Reply(const std::vector<uint8_t>& bytes) = 0;
    // Device work (erase, program, checksum ...) that delays everything after it.
    virtual void Busy(uint64_t microseconds) = 0;
    // Restart once the reply has left: into the reader firmware when the flash holds it, else the boot
    // program.
    virtual void Restart() = 0;
    virtual void RestartIntoBoot() = 0;
    virtual void PowerCut() = 0;
    // A complete frame as received (or bytes the device could not make sense of), for the frame log.
    virtual void Frame(const std::vector<uint8_t>& bytes, const std::string& name) = 0;
    virtual void Violation(const std::string& what) = 0;
    virtual FaultState& faults() = 0;
};

}  // namespace vk6sim
