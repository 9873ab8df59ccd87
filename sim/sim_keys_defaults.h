// The build's default unlock codes, used when neither the environment nor a key file gives them. They come
// from the same generated header as the tool's (VK6_DEFAULT_* cache variables), so both sides agree in an
// unconfigured checkout. Real modules carry other values.
#pragma once

#include "generated/vk6_key_defaults.h"

namespace vk6sim::defaults {

inline constexpr char kProgramModeCode[] = VK6_DEFAULT_PROGRAM_MODE_CODE;    // 9 decimal digits
inline constexpr char kPrimaryIdCode[] = VK6_DEFAULT_PRIMARY_ID_CODE;        // 16 ASCII bytes
inline constexpr char kAlternateIdCode[] = VK6_DEFAULT_ALTERNATE_ID_CODE;    // 16 ASCII bytes
inline constexpr char kDiagnosticIdCode[] = VK6_DEFAULT_DIAGNOSTIC_ID_CODE;  // 32 hex digits: not text

}  // namespace vk6sim::defaults
