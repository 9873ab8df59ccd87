// Every wait of the tool, in one place (milliseconds).
#pragma once

#include <cstdint>

namespace timeouts {
inline constexpr uint32_t kPollSleepMs = 10;  // longest sleep of one polling step

// --- reader protocol
inline constexpr uint32_t kDousaModeSetMs = 1000;
inline constexpr uint32_t kRomVersionMs = 1000;
inline constexpr uint32_t kModelNameMs = 1000;
inline constexpr uint32_t kProgramModeMs = 1500;

// --- reader maintenance

// --- reader scan

// --- boot link and commands

// --- update steps
}  // namespace timeouts
