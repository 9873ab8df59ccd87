#include <unistd.h>

#include <cerrno>

#include "writer/port/direct_write.h"

size_t WriteDirect(qintptr handle, const uint8_t* data, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(static_cast<int>(handle), data + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;  // full (EAGAIN) or failed: the rest takes the class's way, which reports a failure
    }
    return done;
}
