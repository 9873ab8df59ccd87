// Windows has no write that hands bytes to the driver without waiting: a port opened for overlapped I/O
// only takes a write that is then waited for (or cancelled, which could cut a frame), and the serial driver
// keeps the write pending until the bytes are sent. Nothing is written here, so that the port class's own
// write, which waits for its completion properly, sends the whole block.
#include "writer/port/direct_write.h"

size_t WriteDirect(qintptr, const uint8_t*, size_t) {
    return 0;
}
