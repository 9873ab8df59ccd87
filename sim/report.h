// The JSON summary tests and benchmarks read: traffic, computed wire and device times, commands by name,
// violations, flash CRC and ROM version. Never contains the unlock codes.
#pragma once

#include <string>

namespace vk6sim {

class Device;

std::string ReportJson(const Device& device);
std::string JsonString(const std::string& text);

}  // namespace vk6sim
