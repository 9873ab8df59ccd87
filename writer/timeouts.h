// Every wait of the tool, in one place (milliseconds).
#pragma once

#include <cstdint>

namespace timeouts {
inline constexpr uint32_t kPollSleepMs = 10;  // longest sleep of one polling step

// Reader protocol
inline constexpr uint32_t kDousaModeSetMs = 1000;
inline constexpr uint32_t kRomVersionMs = 1000;
inline constexpr uint32_t kModelNameMs = 1000;
inline constexpr uint32_t kProgramModeMs = 1500;
}  // namespace timeouts
