// The JSON summary tests and benchmarks read: traffic, computed wire and device times, commands by name,
// violations, the host's turnaround, flash CRC and ROM version. Never contains the unlock codes.
#pragma once

#include <string>

namespace vk6sim {

class Device;
struct TurnaroundSummary;

std::string ReportJson(const Device& device, const TurnaroundSummary& turnaround);
std::string JsonString(const std::string& text);

}  // namespace vk6sim
