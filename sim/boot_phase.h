// Where the boot program stands in its dialogue with the tool, and sets of those phases for the command
// table.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace vk6sim {

// The numbered ones are the status the status inquiry reports.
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

// One bit per phase value; the values stay below 128.
class PhaseSet {
  public:
    constexpr PhaseSet(std::initializer_list<BootPhase> phases) {
        for (BootPhase phase : phases) bits_[Word(phase)] |= Bit(phase);
    }
    constexpr bool Has(BootPhase phase) const { return (bits_[Word(phase)] & Bit(phase)) != 0; }

  private:
    static constexpr unsigned Word(BootPhase phase) { return static_cast<uint8_t>(phase) / 64; }
    static constexpr uint64_t Bit(BootPhase phase) {
        return uint64_t{1} << (static_cast<uint8_t>(phase) % 64);
    }

    uint64_t bits_[2] = {};
};

}  // namespace vk6sim
