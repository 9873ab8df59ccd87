// Command line of vk6sim, mapped onto SimConfig.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/sim_config.h"

namespace vk6sim {

struct ProgramOptions {
    SimConfig config;
    std::string reportPath;  // empty: the report goes to stderr
    std::string firmwarePath;
    std::string idCodeSpec;  // "primary", "alternate", "diagnostic", 16 characters or 32 hex digits
    bool help = false;
    bool version = false;
};

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Throws UsageError naming the option.
ProgramOptions ParseOptions(const std::vector<std::string>& args);
std::optional<IdCode> ResolveIdCode(const std::string& spec, const KeySettings& keys);
const char* UsageText();

}  // namespace vk6sim
