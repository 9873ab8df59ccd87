// The RX chip's resident boot program: bit-rate matching, the inquiry/selection phase, the new bit rate,
// the program/erase state with its ID code check, erase, program, checks, lock bits, memory read, and the
// module's own checksum (0x9F) and restart (0x9D) commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/cpu_profile.h"
#include "sim/device_services.h"
#include "sim/flash_model.h"
#include "sim/sim_config.h"

namespace vk6sim {

namespace boot_error {
inline constexpr uint8_t kNone = 0x00;
inline constexpr uint8_t kChecksum = 0x11;
inline constexpr uint8_t kDeviceCode = 0x21;
inline constexpr uint8_t kClockMode = 0x22;
inline constexpr uint8_t kBitRate = 0x24;
inline constexpr uint8_t kInputFrequency = 0x25;
inline constexpr uint8_t kRatio = 0x26;
inline constexpr uint8_t kOperatingFrequency = 0x27;
inline constexpr uint8_t kBlockNumber = 0x29;
inline constexpr uint8_t kAddress = 0x2A;
inline constexpr uint8_t kDataLength = 0x2B;
inline constexpr uint8_t kErase = 0x51;
inline constexpr uint8_t kNotErased = 0x52;
inline constexpr uint8_t kProgram = 0x53;
inline constexpr uint8_t kSelection = 0x54;
inline constexpr uint8_t kIdCode = 0x61;
inline constexpr uint8_t kCommand = 0x80;
inline constexpr uint8_t kBitRateMatch = 0xFF;
}  // namespace boot_error

// Phases; the numbered ones are the status the status inquiry reports.
enum class BootPhase : uint8_t {
    Unmatched = 0x00,
    AwaitConfirm55 = 0x01,
    DeviceSelectWait = 0x11,
    ClockModeWait = 0x12,
    BitRateWait = 0x13,
    NewRateConfirm = 0x14,
    TransitionWait = 0x1F,
    IdCheckWait = 0x20,
    CommandWait = 0x3F,
    ProgramDataWait = 0x4F,
    EraseBlockWait = 0x5F,
};

const char* BootCommandName(uint8_t command);

class BootProgram {
  public:
    BootProgram(const SimConfig& config, FlashModel& flash, DeviceServices& services);

    void OnByte(uint8_t byte, uint32_t lineSpeed, TimePoint now);
    void Tick(TimePoint now);
    std::optional<TimePoint> PartialDeadline() const;
    // Fresh from reset: waiting for bit-rate matching.
    void Reset();

    // Speed the UART listens and sends at; 0 while it still waits for bit-rate matching (any speed).
    uint32_t listenSpeed() const { return listenSpeed_; }
    BootPhase phase() const { return phase_; }
    uint8_t status() const;
    uint8_t error() const { return error_; }

  private:
    void Handle(const std::vector<uint8_t>& frame);
    void Dispatch(uint8_t cmd, const std::vector<uint8_t>& f);
    void Ack(uint8_t value);
    void Error(uint8_t cmd, uint8_t code);
    void Inquiry(uint8_t code, const std::vector<uint8_t>& data);
    void NewBitRate(const std::vector<uint8_t>& f);
    void Program(const std::vector<uint8_t>& f);
    void Erase(uint8_t cmd, const EraseBlock& block);
    void MemoryRead(uint8_t cmd, const std::vector<uint8_t>& f);
    std::vector<uint8_t> EraseBlockInfo() const;

    const SimConfig& config_;
    const CpuProfile& profile_;
    FlashModel& flash_;
    DeviceServices& services_;
    BootPhase phase_ = BootPhase::Unmatched;
    uint8_t error_ = boot_error::kNone;
    uint32_t listenSpeed_ = 0;
    uint32_t zeros_ = 0;
    std::vector<uint8_t> buffer_;
    TimePoint lastByte_{};
};

}  // namespace vk6sim
