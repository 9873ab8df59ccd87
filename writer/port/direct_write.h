// The write path without the serial-port class's buffering: on POSIX its write goes through a write
// notifier that is registered with the event loop (a wake-up of the loop) before the bytes reach the driver,
// and unregistered at the next pass (another one). Writing straight to the open handle hands the frame to
// the driver at once; what the driver does not take at once still goes the class's own way.
#pragma once

#include <QtGlobal>
#include <cstddef>
#include <cstdint>

// Writes as much of the block as the driver takes now to the open port `handle`, without blocking. Returns
// the count written; 0 on an error too, so that the class's own write meets and reports it. Where the system
// has no such path (Windows) it writes nothing.
size_t WriteDirect(qintptr handle, const uint8_t* data, size_t count);
