// The selection phase: device, clock mode, new bit rate, the program/erase transition and the ID code.
#include <algorithm>

#include "sim/boot_program.h"

namespace vk6sim {

namespace {

constexpr uint8_t kIdCodeWanted = 0x16;  // the transition's answer while ID code protection is on

}  // namespace

void BootProgram::SelectDevice(const BootCommand& c, const Frame& f) {
    if (!std::equal(profile_.deviceCode.begin(), profile_.deviceCode.end(), f.begin() + 2))
        return Error(c.command, boot_error::kDeviceCode);
    phase_ = BootPhase::ClockModeWait;
    Ack(profile_.deviceSelectAck);
}

void BootProgram::SelectClockMode(const BootCommand& c, const Frame& f) {
    if (std::find(profile_.clockModes.begin(), profile_.clockModes.end(), f[2]) == profile_.clockModes.end())
        return Error(c.command, boot_error::kClockMode);
    phase_ = BootPhase::BitRateWait;
    Ack(c);
}

void BootProgram::SelectNewBitRate(const BootCommand& c, const Frame& f) {
    const uint32_t rate = uint32_t{f[2]} << 8 | f[3];
    const uint32_t freq = uint32_t{f[4]} << 8 | f[5];
    const uint8_t count = f[6];
    const uint8_t r1 = f[7], r2 = f[8];
    const uint32_t bps = rate * 100;
    if (rate == 0 || bps < 1200 || bps > config_.maxBitRate) return Error(c.command, boot_error::kBitRate);
    if (count != 2) return Error(c.command, boot_error::kRatio);
    auto ratioOk = [&](uint8_t r) {
        return std::find(profile_.ratios.begin(), profile_.ratios.end(), r) != profile_.ratios.end();
    };
    if (!ratioOk(r1) || !ratioOk(r2)) return Error(c.command, boot_error::kRatio);
    // The RX231's boot program runs from its own clock and ignores the input frequency.
    if (!profile_.clockModeOptional) {
        if (freq < profile_.inputClock.minCentiMHz || freq > profile_.inputClock.maxCentiMHz)
            return Error(c.command, boot_error::kInputFrequency);
        const uint32_t f1 = freq * r1, f2 = freq * r2;
        if (f1 < profile_.clocks[0].minCentiMHz || f1 > profile_.clocks[0].maxCentiMHz ||
            f2 < profile_.clocks[1].minCentiMHz || f2 > profile_.clocks[1].maxCentiMHz)
            return Error(c.command, boot_error::kOperatingFrequency);
    }
    Ack(c);              // still at the old rate ...
    listenSpeed_ = bps;  // ... then the UART moves; the confirmation must come at the new rate
    phase_ = BootPhase::NewRateConfirm;
}

void BootProgram::EnterProgramErase(const BootCommand&, const Frame&) {
    if (config_.idCode && phase_ == BootPhase::TransitionWait) {
        phase_ = BootPhase::IdCheckWait;
        return Ack(kIdCodeWanted);
    }
    phase_ = BootPhase::CommandWait;
    Ack(profile_.programStateAck);
}

void BootProgram::CheckIdCode(const BootCommand& c, const Frame& f) {
    if (!config_.idCode || !std::equal(config_.idCode->begin(), config_.idCode->end(), f.begin() + 2))
        return Error(c.command, boot_error::kIdCode);
    phase_ = BootPhase::CommandWait;
    Ack(profile_.programStateAck);
}

}  // namespace vk6sim
