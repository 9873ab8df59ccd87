/*
 * Integer arithmetic for byte durations and speed tolerance, widened to 64 bits so that no product
 * overflows.
 */
#include "sim/wire_timing.h"

namespace vk6sim {

std::chrono::nanoseconds ByteTime(uint32_t bitsPerSecond, bool parity) {
    if (bitsPerSecond == 0) return std::chrono::nanoseconds(0);
    const uint64_t bits = BitsPerByte(parity);
    // Rounded to nearest: 10 bits at 115200 bit/s give 86806 ns.
    return std::chrono::nanoseconds((bits * 1'000'000'000ull + bitsPerSecond / 2) / bitsPerSecond);
}

bool SpeedsMatch(uint32_t lineSpeed, uint32_t deviceSpeed) {
    if (lineSpeed == 0 || deviceSpeed == 0) return false;
    const uint64_t diff = lineSpeed > deviceSpeed ? lineSpeed - deviceSpeed : deviceSpeed - lineSpeed;
    // At 115200 a difference of 2303 matches, 2304 does not.
    return diff * 50 < deviceSpeed;  // under 2 %
}

}  // namespace vk6sim
