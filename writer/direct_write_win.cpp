// Overlapped I/O on Windows: the serial-port class's own write is the working path there.
#include "writer/direct_write.h"

size_t WriteDirect(qintptr, const uint8_t*, size_t) {
    return 0;
}
