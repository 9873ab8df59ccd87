// Arithmetic of the serial line: how long a byte occupies the wire, and when two UARTs understand each other.
#pragma once

#include <chrono>
#include <cstdint>

namespace vk6sim {

// Start bit, 8 data bits, optional parity bit, 1 stop bit.
constexpr unsigned BitsPerByte(bool parity) {
    return parity ? 11u : 10u;
}

// Time one byte takes on the wire at the given speed; zero speed means the line is not set up (no time).
std::chrono::nanoseconds ByteTime(uint32_t bitsPerSecond, bool parity);

// A UART samples correctly while the two clocks differ by less than about 2 %.
bool SpeedsMatch(uint32_t lineSpeed, uint32_t deviceSpeed);

}  // namespace vk6sim
