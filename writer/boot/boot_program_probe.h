// Whether the module on a port answers in its boot program. A module whose flash holds no working
// firmware (an update cut short in its erase or write) starts in its boot program after a power cycle,
// where the reader scan cannot see it.
#pragma once

#include <cstdint>
#include <optional>

class TFlashWrRXCont;

// Sends the bit-rate matching's 0x00 bytes as the boot link does, and nothing after them: the boot
// program answers 0x00 and then waits, unchanged, for the confirmation at that speed. Tries 19200 bit/s
// (the speed the update matches at, so that a following re-write finds it ready) before 9600 bit/s.
// Returns the speed that was answered; the port is closed again.
std::optional<int32_t> BootProgramAnswerSpeed(TFlashWrRXCont& controller, uint8_t portNumber);
