// The codes the R/W expects: the program-mode code of its firmware and the ID codes of its chip.
// They come from the environment or a key file, else from the build's defaults, and never reach a log.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

struct KeySettings {
    std::array<uint8_t, 9> programModeCode{};  // 9 ASCII decimal digits
    std::array<uint8_t, 16> primaryIdCode{};   // 16 ASCII characters
    std::array<uint8_t, 16> alternateIdCode{};
    std::array<uint8_t, 16> diagnosticIdCode{};  // 16 bytes, given as 32 hex digits
};

struct KeySettingsResult {
    std::optional<KeySettings> keys;
    QString error;  // names the setting that is malformed
};

// Reads a variable; std::nullopt when unset.
using EnvironmentLookup = std::function<std::optional<QString>(const char* name)>;

inline constexpr const char* kProgramModeCodeVar = "VK6_PROGRAM_MODE_CODE";
inline constexpr const char* kPrimaryIdCodeVar = "VK6_PRIMARY_ID_CODE";
inline constexpr const char* kAlternateIdCodeVar = "VK6_ALTERNATE_ID_CODE";
inline constexpr const char* kDiagnosticIdCodeVar = "VK6_DIAGNOSTIC_ID_CODE";
inline constexpr const char* kKeysFileVar = "VK6_KEYS_FILE";

// The environment wins over the key file (lines NAME=VALUE, '#' comments), the file over the defaults.
KeySettingsResult LoadKeySettings(const EnvironmentLookup& environment);
KeySettingsResult LoadKeySettingsFromProcessEnvironment();
KeySettings DefaultKeySettings();
