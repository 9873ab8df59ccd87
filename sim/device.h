// The module without its wire: reader firmware or boot program over one flash and EEPROM, with restarts,
// device times, faults and the records for the report. Byte in, bytes out; no I/O, so it can be driven
// directly (tests, fuzzing) as well as by the Simulator's pty loop. Not thread-safe by itself.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/boot_program.h"
#include "sim/device_services.h"
#include "sim/eeprom_model.h"
#include "sim/flash_model.h"
#include "sim/reader_firmware.h"
#include "sim/sim_config.h"

namespace vk6sim {

enum class Mode { ReaderFirmware, BootProgram, Restarting, PoweredOff };
const char* ModeName(Mode mode);

struct LineSettings {
    uint32_t speed = 0;
    bool parity = false;
};

struct FrameRecord {
    std::vector<uint8_t> bytes;
    uint32_t lineSpeed = 0;  // line speed the last byte arrived at
    std::string name;  // command name, or "Lost" (not understood: wrong speed, restarting, dead), "Noise"
};

struct TxByte {
    uint8_t value;
    uint32_t speed;       // the device's UART speed when it sent the byte
    TimePoint notBefore;  // device work and reply faults done
};

struct Stats {
    uint64_t bytesReceived = 0;
    uint64_t bytesSent = 0;
    uint64_t bytesLost = 0;  // arrived but not understood (wrong speed, restarting, powered off, silent)
    std::chrono::nanoseconds wireRx{0};
    std::chrono::nanoseconds wireTx{0};
    uint64_t deviceBusyUs = 0;
    std::map<std::string, uint64_t> commands;
    std::map<std::string, uint64_t> discarded;  // "Noise" bytes and "Incomplete" frames thrown away
    std::vector<std::string> violations;
};

class Device : private DeviceServices {
  public:
    // `programModeCode`: the 9 digits the reader firmware accepts.
    Device(const SimConfig& config, std::string programModeCode, std::unique_ptr<FlashModel> flash,
           std::unique_ptr<EepromModel> eeprom, TimePoint now);

    // Takes one byte at `now`. A frame left incomplete is not judged here: only the line's owner knows
    // whether the pause before this byte was on the wire or in its own scheduling.
    void Receive(uint8_t byte, const LineSettings& line, TimePoint now);
    // Time passes (a restart completes) without any claim about the line.
    void AdvanceTo(TimePoint now);
    // The line was seen quiet up to `quietUntil`: also drops a frame left incomplete that long.
    void Tick(TimePoint quietUntil);
    std::optional<TimePoint> NextDeadline() const;
    // Received bytes wait while the device is busy.
    TimePoint freeAt() const { return freeAt_; }
    std::deque<TxByte> TakeOutput();
    // Called by the line for every byte that actually left.
    void Sent(uint8_t byte, const LineSettings& line);

    // Power off and on: the mode the flash dictates, nothing half-received.
    void PowerCycle(TimePoint now);

    Mode mode() const { return mode_; }
    uint32_t uartSpeed() const;
    const BootProgram& boot() const { return boot_; }
    const FlashModel& flash() const { return *flash_; }
    const EepromModel& eeprom() const { return *eeprom_; }
    const Stats& stats() const { return stats_; }
    const std::vector<FrameRecord>& frames() const { return frames_; }
    void ClearFrames() { frames_.clear(); }
    FaultState& faultState() { return faults_; }
    const FaultState& faultState() const { return faults_; }

  private:
    void Reply(const std::vector<uint8_t>& bytes) override;
    void Busy(uint64_t microseconds) override;
    void Restart() override;
    void RestartIntoBoot() override;
    void PowerCut() override;
    void Frame(const std::vector<uint8_t>& bytes, const std::string& name) override;
    void Violation(const std::string& what) override;
    FaultState& faults() override { return faults_; }

    void Lost(uint8_t byte, const LineSettings& line);
    void BeginRestart(bool intoBoot);
    void EnterPowerUpMode();

    const SimConfig& config_;
    std::unique_ptr<FlashModel> flash_;
    std::unique_ptr<EepromModel> eeprom_;
    FaultState faults_;
    ReaderFirmware reader_;
    BootProgram boot_;
    Mode mode_ = Mode::ReaderFirmware;
    bool restartIntoBoot_ = false;
    TimePoint restartDone_{};
    TimePoint now_{};
    TimePoint freeAt_{};
    LineSettings line_{};
    std::deque<TxByte> out_;
    Stats stats_;
    std::vector<FrameRecord> frames_;
};

}  // namespace vk6sim
