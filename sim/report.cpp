/*
 * Builds the run summary as one JSON object, appended field by field to a stream from the device's
 * counters, its flash and the turnaround figures. Strings pass through JsonString, while counts
 * and times are written as bare numbers. It reads the device through a const reference.
 */
#include "sim/report.h"

#include <cstdio>
#include <sstream>

#include "sim/device.h"
#include "sim/turnaround.h"

namespace vk6sim {

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    // Unsigned matters: a negative char would be widened and print as FFFFFFC3, too long for esc.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04X", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

namespace {

// Three decimals keep microseconds: 1234567 ns gives 1.235.
std::string Millis(std::chrono::nanoseconds ns) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ns.count()) / 1e6);
    return text;
}

std::string Micros(std::chrono::nanoseconds ns) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(ns.count()) / 1e3);
    return text;
}

}  // namespace

std::string ReportJson(const Device& device, const TurnaroundSummary& turnaround) {
    const Stats& s = device.stats();
    const FlashModel& flash = device.flash();
    std::ostringstream j;
    char crc[8];
    // Padded to at least four digits and later written as a string, because JSON has no
    // hexadecimal numbers.
    std::snprintf(crc, sizeof crc, "%04X", flash.Crc());
    const auto version = flash.Version();
    j << "{\n";
    j << "  \"mode\": " << JsonString(ModeName(device.mode())) << ",\n";
    j << "  \"cpu\": " << JsonString(CpuName(flash.cpu())) << ",\n";
    j << "  \"rom_size\": " << flash.romSize() << ",\n";
    j << "  \"bytes_received\": " << s.bytesReceived << ",\n";
    j << "  \"bytes_sent\": " << s.bytesSent << ",\n";
    j << "  \"bytes_lost\": " << s.bytesLost << ",\n";
    j << "  \"wire_time_rx_ms\": " << Millis(s.wireRx) << ",\n";
    j << "  \"wire_time_tx_ms\": " << Millis(s.wireTx) << ",\n";
    // Added before rounding, so it can differ in the last digit from the two lines above: 400 ns
    // each way prints 0.000, 0.000 and 0.001.
    j << "  \"wire_time_ms\": " << Millis(s.wireRx + s.wireTx) << ",\n";
    j << "  \"device_busy_ms\": " << Millis(std::chrono::microseconds(s.deviceBusyUs)) << ",\n";
    j << "  \"commands\": {";
    // The separator goes before each entry except the first, which avoids a trailing comma that
    // JSON forbids. It must be set again before each list.
    bool first = true;
    for (const auto& [name, count] : s.commands) {
        j << (first ? "" : ",") << "\n    " << JsonString(name) << ": " << count;
        first = false;
    }
    // With no commands the braces close directly as {}.
    j << (first ? "" : "\n  ") << "},\n";
    j << "  \"discarded\": {";
    first = true;
    for (const auto& [name, count] : s.discarded) {
        j << (first ? "" : ", ") << JsonString(name) << ": " << count;
        first = false;
    }
    j << "},\n";
    j << "  \"violation_count\": " << s.violations.size() << ",\n";
    j << "  \"violations\": [";
    first = true;
    for (const auto& v : s.violations) {
        j << (first ? "" : ", ") << JsonString(v);
        first = false;
    }
    j << "],\n";
    j << "  \"faults_fired\": {";
    first = true;
    for (const auto& [name, count] : device.faultState().fired()) {
        j << (first ? "" : ", ") << JsonString(name) << ": " << count;
        first = false;
    }
    j << "},\n";
    j << "  \"turnaround\": {\"count\": " << turnaround.count << ", \"pauses\": " << turnaround.pauses
      << ", \"mean_us\": " << Micros(turnaround.mean) << ", \"median_us\": " << Micros(turnaround.median)
      << ", \"p99_us\": " << Micros(turnaround.p99) << ", \"max_us\": " << Micros(turnaround.max) << "},\n";
    j << "  \"frames\": " << device.frames().size() << ",\n";
    j << "  \"flash_crc\": " << JsonString(crc) << ",\n";
    // A missing version is a bare null, distinct from any string.
    j << "  \"rom_version\": " << (version ? JsonString(*version) : std::string("null")) << "\n";
    j << "}\n";
    return j.str();
}

}  // namespace vk6sim
