// Development defaults of the module's unlock codes, used when neither the environment nor a key file gives
// them. These must equal the tool's build defaults (writer/), or the two sides stop understanding each other
// in an unconfigured checkout. Real modules carry other values: production builds supply them through
// VK6_PROGRAM_MODE_CODE, VK6_PRIMARY_ID_CODE, VK6_ALTERNATE_ID_CODE, VK6_DIAGNOSTIC_ID_CODE or VK6_KEYS_FILE.
#pragma once

namespace vk6sim::defaults {

inline constexpr char kProgramModeCode[] = "517903264";  // 9 decimal digits
inline constexpr char kPrimaryIdCode[] = "VK6DEVPRIMARY-ID";  // 16 ASCII bytes
inline constexpr char kAlternateIdCode[] = "VK6DEV-ALTERN-ID";  // 16 ASCII bytes
// Not text: written as 32 hexadecimal digits.
inline constexpr char kDiagnosticIdCode[] = "A55AC33C96690FF0123456789ABCDEF1";

}  // namespace vk6sim::defaults
