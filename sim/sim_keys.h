// The module's unlock codes, read from the same settings as the tool: environment first, then the key file
// named by VK6_KEYS_FILE, then the build defaults. Never log these values.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace vk6sim {

using IdCode = std::array<uint8_t, 16>;

struct KeySettings {
    std::string programModeCode;  // 9 ASCII digits
    IdCode primaryId{};
    IdCode alternateId{};
    IdCode diagnosticId{};
};

// A malformed setting; what() names the setting, never its value.
class KeyError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// Reads the process environment.
EnvLookup ProcessEnvironment();

KeySettings LoadKeySettings(const EnvLookup& env);

// "NAME=VALUE" lines, '#' comments, blank lines. Throws KeyError for a line without '='.
std::function<std::optional<std::string>(const char*)> ParseKeyFile(const std::string& text,
                                                                    const std::string& fileName);

// An ID code is given either as exactly 16 characters (taken as they are) or as 32 hexadecimal digits.
std::optional<IdCode> ParseIdCode(const std::string& text);
bool IsProgramModeCode(const std::string& text);

}  // namespace vk6sim
