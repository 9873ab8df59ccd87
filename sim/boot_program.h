// The RX chip's resident boot program: bit-rate matching, the inquiry/selection phase, the new bit rate,
// the program/erase state with its ID code check, erase, program, checks, lock bits, memory read, and the
// module's own checksum (0x9F) and restart (0x9D) commands. Which command is taken when, and how its frame
// looks, is the table in boot_commands.cpp; the handlers are grouped by concern in boot_*.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/boot_commands.h"
#include "sim/boot_phase.h"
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
    using Frame = std::vector<uint8_t>;
    // The table names the handlers below.
    friend std::span<const BootCommand> BootCommands();

    void Handle(const Frame& frame);
    // The ordinal line faults on a frame as it arrives: true when it is lost, else it may be damaged.
    bool DamagedOnTheLine(Frame& frame);
    bool Accepts(const BootCommand& c) const;
    void Ack(uint8_t value);
    void Ack(const BootCommand& c) { Ack(*c.reply); }
    void Error(uint8_t cmd, uint8_t code);
    void Inquiry(const BootCommand& c, const std::vector<uint8_t>& data);

    // boot_selections.cpp
    void SelectDevice(const BootCommand& c, const Frame& f);
    void SelectClockMode(const BootCommand& c, const Frame& f);
    void SelectNewBitRate(const BootCommand& c, const Frame& f);
    void EnterProgramErase(const BootCommand& c, const Frame& f);
    void CheckIdCode(const BootCommand& c, const Frame& f);

    // boot_inquiries.cpp
    void AnswerSupportedDevices(const BootCommand& c, const Frame& f);
    void AnswerClockModes(const BootCommand& c, const Frame& f);
    void AnswerRatios(const BootCommand& c, const Frame& f);
    void AnswerOperatingFrequencies(const BootCommand& c, const Frame& f);
    void AnswerUserBootArea(const BootCommand& c, const Frame& f);
    void AnswerUserArea(const BootCommand& c, const Frame& f);
    void AnswerEraseBlocks(const BootCommand& c, const Frame& f);
    void AnswerProgrammingSize(const BootCommand& c, const Frame& f);
    void AnswerDataAreaAvailability(const BootCommand& c, const Frame& f);
    void AnswerDataAreas(const BootCommand& c, const Frame& f);
    void AnswerStatus(const BootCommand& c, const Frame& f);

    // boot_flash_commands.cpp
    void SelectUserBootArea(const BootCommand& c, const Frame& f);
    void SelectUserArea(const BootCommand& c, const Frame& f);
    void SelectErasure(const BootCommand& c, const Frame& f);
    void ProgramPage(const BootCommand& c, const Frame& f);
    void EraseNumberedBlock(const BootCommand& c, const Frame& f);
    void EraseBlockAtAddress(const BootCommand& c, const Frame& f);
    void Erase(const BootCommand& c, const EraseBlock& block);
    void ReadLockBit(const BootCommand& c, const Frame& f);
    void ProgramLockBit(const BootCommand& c, const Frame& f);
    void EnableLocking(const BootCommand& c, const Frame& f);
    void DisableLocking(const BootCommand& c, const Frame& f);

    // boot_checks.cpp
    void CheckUserBootAreaBlank(const BootCommand& c, const Frame& f);
    void CheckUserAreaBlank(const BootCommand& c, const Frame& f);
    void SumUserBootArea(const BootCommand& c, const Frame& f);
    void SumUserArea(const BootCommand& c, const Frame& f);
    void SumDataArea(const BootCommand& c, const Frame& f);
    void ReadMemory(const BootCommand& c, const Frame& f);
    void AnswerChecksum(const BootCommand& c, const Frame& f);

    // boot_program.cpp
    void Restart(const BootCommand& c, const Frame& f);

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
