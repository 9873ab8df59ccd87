// The R/W's normal firmware: its framed command protocol (STX 00 letter n data ETX sum CR) with the replies
// the tool reads by position: status at byte 2 (0x30 accepted), length at 3, the echoed sub-code at 4.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/device_services.h"
#include "sim/eeprom_model.h"
#include "sim/flash_model.h"
#include "sim/sim_config.h"

namespace vk6sim {

namespace reader_status {
inline constexpr uint8_t kAccepted = 0x30;
inline constexpr uint8_t kUnknownCommand = 0x31;
inline constexpr uint8_t kBadParameter = 0x32;
inline constexpr uint8_t kBadChecksum = 0x33;
inline constexpr uint8_t kRefused = 0x34;
}  // namespace reader_status

// A reply frame as the firmware sends it.
std::vector<uint8_t> MakeReaderReply(uint8_t status, const std::vector<uint8_t>& data);

class ReaderFirmware {
  public:
    ReaderFirmware(const SimConfig& config, std::string programModeCode, FlashModel& flash,
                   EepromModel& eeprom, DeviceServices& services);

    void OnByte(uint8_t byte, TimePoint now);
    // Drops a frame left incomplete for longer than the frame gap.
    void Tick(TimePoint now);
    std::optional<TimePoint> PartialDeadline() const;
    // Power-up state: no partial frame, transmitter off.
    void Reset();

  private:
    void Scan();
    void Handle(const std::vector<uint8_t>& frame);
    void Answer(uint8_t status, const std::vector<uint8_t>& data);
    void HandleWrite(const std::vector<uint8_t>& frame);
    void HandleRead(const std::vector<uint8_t>& frame);
    void EepromRead(uint8_t sub, uint8_t kind, uint8_t start, uint8_t count);
    std::string Model() const;

    const SimConfig& config_;
    std::string programModeCode_;
    FlashModel& flash_;
    EepromModel& eeprom_;
    DeviceServices& services_;
    std::vector<uint8_t> buffer_;
    TimePoint lastByte_{};
    bool transmitterOn_ = false;
};

}  // namespace vk6sim
