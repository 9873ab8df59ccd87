/*
 * Routes each received byte to the reader firmware or the boot program, whichever mode_ selects,
 * and queues what they answer with a speed and an earliest send time. Both call back through
 * DeviceServices to reply, report work, restart or cut the power. The shared clock is now_, which
 * never runs backwards except through PowerCycle, and freeAt_, the moment the reported work ends.
 * A restart only sets a mode and a finish time; AdvanceTo completes it once time has passed that
 * point.
 */
#include "sim/device.h"

#include <algorithm>

#include "sim/wire_timing.h"

namespace vk6sim {

const char* ModeName(Mode mode) {
    switch (mode) {
        case Mode::ReaderFirmware:
            return "reader_firmware";
        case Mode::BootProgram:
            return "boot_program";
        case Mode::Restarting:
            return "restarting";
        case Mode::PoweredOff:
            return "powered_off";
    }
    return "unknown";
}

// The reader and boot members bind to the flash and EEPROM objects, so those must be declared
// before them. The output queue, statistics and frame log are declared later, so neither
// constructor may call back into this object.
Device::Device(const SimConfig& config, std::string programModeCode, std::unique_ptr<FlashModel> flash,
               std::unique_ptr<EepromModel> eeprom, TimePoint now)
    : config_(config),
      flash_(std::move(flash)),
      eeprom_(std::move(eeprom)),
      faults_(config.faults, config.seed),
      reader_(config, std::move(programModeCode), *flash_, *eeprom_, *this),
      boot_(config, *flash_, *this),
      now_(now),
      freeAt_(now) {
    EnterPowerUpMode();
}

void Device::EnterPowerUpMode() {
    reader_.Reset();
    boot_.Reset();
    mode_ = flash_->FirmwareValid() ? Mode::ReaderFirmware : Mode::BootProgram;
}

void Device::PowerCycle(TimePoint now) {
    now_ = now;
    // Forgets work still pending from before the power cycle, so the first reply is not held back
    // by it.
    freeAt_ = now;
    out_.clear();
    EnterPowerUpMode();
}

uint32_t Device::uartSpeed() const {
    return mode_ == Mode::ReaderFirmware ? config_.readerSpeed : boot_.listenSpeed();
}

void Device::Lost(uint8_t byte, const LineSettings& line) {
    ++stats_.bytesLost;
    // Consecutive lost bytes at one speed are merged into a single record, up to 4096 bytes;
    // another speed or a full record starts a new one.
    if (!frames_.empty() && frames_.back().name == "Lost" && frames_.back().lineSpeed == line.speed &&
        frames_.back().bytes.size() < 4096) {
        frames_.back().bytes.push_back(byte);
        return;
    }
    frames_.push_back({{byte}, line.speed, "Lost"});
}

void Device::Receive(uint8_t byte, const LineSettings& line, TimePoint now) {
    // Time moves first, so a byte arriving just as a restart ends reaches the new mode instead of
    // being lost.
    AdvanceTo(now);
    now_ = std::max(now, now_);
    ++stats_.bytesReceived;
    stats_.wireRx += ByteTime(line.speed, line.parity);
    const FaultConfig& f = faults_.config();
    if (mode_ == Mode::Restarting || mode_ == Mode::PoweredOff) return Lost(byte, line);
    if (f.silent) {
        faults_.Fired("silent");
        return Lost(byte, line);
    }
    if (f.onlySpeed && !SpeedsMatch(line.speed, f.onlySpeed)) {
        faults_.Fired("only-speed");
        return Lost(byte, line);
    }
    const uint32_t listen = uartSpeed();
    // A listen speed of 0 means any speed is accepted, which bit-rate matching depends on.
    if (listen != 0 && !SpeedsMatch(line.speed, listen)) return Lost(byte, line);
    // Only accepted bytes update line_, which later supplies the speed of logged frames and the
    // parity used to time a restart.
    line_ = line;
    if (mode_ == Mode::ReaderFirmware)
        reader_.OnByte(byte, now_);
    else
        boot_.OnByte(byte, line.speed, now_);
}

void Device::AdvanceTo(TimePoint now) {
    now_ = std::max(now, now_);
    if (mode_ == Mode::Restarting && now_ >= restartDone_) {
        reader_.Reset();
        boot_.Reset();
        // A requested boot restart wins even when the flash holds valid firmware.
        mode_ = (!restartIntoBoot_ && flash_->FirmwareValid()) ? Mode::ReaderFirmware : Mode::BootProgram;
    }
}

void Device::Tick(TimePoint quietUntil) {
    AdvanceTo(quietUntil);
    if (mode_ == Mode::ReaderFirmware) reader_.Tick(now_);
    if (mode_ == Mode::BootProgram) boot_.Tick(now_);
}

std::optional<TimePoint> Device::NextDeadline() const {
    if (mode_ == Mode::Restarting) return restartDone_;
    if (mode_ == Mode::ReaderFirmware) return reader_.PartialDeadline();
    if (mode_ == Mode::BootProgram) return boot_.PartialDeadline();
    return std::nullopt;
}

std::deque<TxByte> Device::TakeOutput() {
    std::deque<TxByte> out;
    out.swap(out_);
    return out;
}

void Device::Sent(uint8_t, const LineSettings& line) {
    ++stats_.bytesSent;
    stats_.wireTx += ByteTime(line.speed, line.parity);
}

void Device::Reply(const std::vector<uint8_t>& bytes) {
    const FaultConfig& f = faults_.config();
    TimePoint at = std::max(freeAt_, now_);
    if (f.replyDelayMs) {
        faults_.Fired("reply-delay");
        at += std::chrono::milliseconds(f.replyDelayMs);
    }
    // In the boot program a lone 0x00 is only ever the answer to a matching zero.
    if (f.matchReplyDelayMs && mode_ == Mode::BootProgram && bytes == std::vector<uint8_t>{0x00}) {
        faults_.Fired("match-reply-delay");
        at += std::chrono::milliseconds(f.matchReplyDelayMs);
    }
    // The speed is stored with each byte, so a later change of bit rate leaves bytes already
    // queued at the old one.
    const uint32_t speed = uartSpeed();
    for (size_t i = 0; i < bytes.size(); ++i) {
        // With replySplit 3 and a gap of 10 ms, bytes 0 to 2 get the base time, 3 to 5 get 10 ms
        // more, and 6 to 8 get 20 ms more.
        if (f.replySplit && i > 0 && i % f.replySplit == 0) {
            faults_.Fired("reply-split");
            at += std::chrono::milliseconds(f.replySplitGapMs);
        }
        out_.push_back({bytes[i], speed, at});
    }
}

void Device::Busy(uint64_t microseconds) {
    stats_.deviceBusyUs += microseconds;
    // Work adds up rather than overlapping: 20 us reported at time 100 with freeAt_ at 150 moves
    // it to 170. Without wire timing the work is counted but delays nothing.
    if (config_.wireTiming) freeAt_ = std::max(freeAt_, now_) + std::chrono::microseconds(microseconds);
}

void Device::BeginRestart(bool intoBoot) {
    restartIntoBoot_ = intoBoot;
    stats_.deviceBusyUs += uint64_t{config_.times.restartMs} * 1000;
    TimePoint start = std::max(freeAt_, now_);
    if (config_.wireTiming) {
        // The reset comes once the last reply byte has left the UART.
        const auto perByte = ByteTime(uartSpeed(), line_.parity);
        start += perByte * static_cast<int64_t>(out_.size());
        restartDone_ = start + std::chrono::milliseconds(config_.times.restartMs);
    } else {
        // Without wire timing the restart takes no simulated time, though its duration was still
        // added to the busy total.
        restartDone_ = start;
    }
    mode_ = Mode::Restarting;
}

void Device::Restart() {
    BeginRestart(false);
}
void Device::RestartIntoBoot() {
    BeginRestart(true);
}

void Device::PowerCut() {
    // AdvanceTo does not leave this mode; PowerCycle does.
    mode_ = Mode::PoweredOff;
}

void Device::Frame(const std::vector<uint8_t>& bytes, const std::string& name) {
    frames_.push_back({bytes, line_.speed, name});
    if (name != "Noise" && name != "Incomplete")
        ++stats_.commands[name];
    else
        ++stats_.discarded[name];
}

void Device::Violation(const std::string& what) {
    stats_.violations.push_back(what);
}

}  // namespace vk6sim
