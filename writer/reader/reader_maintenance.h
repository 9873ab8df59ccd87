// The R/W's EEPROM as its maintenance commands (reader_maintenance.cpp) address it: the kinds of data
// and the largest write one frame carries.
#pragma once

#include <cstddef>
#include <cstdint>

namespace eeprom {
inline constexpr uint8_t kFactoryData = 254;
inline constexpr uint8_t kAllEepromData = 255;
inline constexpr size_t kMaxWriteWords = 125;  // 4 + 2 * count must fit the frame's length byte
}  // namespace eeprom
