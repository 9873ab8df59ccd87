// Custom speeds (BOTHER) are only visible through termios2; the master's ioctls act on the slave's settings.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cstdint>

namespace vk6sim {

// On failure returns false and leaves speed and parity as the caller set them.
bool ReadLineSettings(int fd, uint32_t& speed, bool& parity) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    speed = t.c_ospeed;
    parity = (t.c_cflag & PARENB) != 0;
    return true;
}

bool MakeRaw(int fd, uint32_t speed) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    t.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CBAUD | CSTOPB);
    // BOTHER makes the kernel take the rate from c_ispeed and c_ospeed, so the old CBAUD bits must
    // be cleared first.
    t.c_cflag |= CS8 | CREAD | CLOCAL | BOTHER;
    t.c_ispeed = speed;
    t.c_ospeed = speed;
    // A blocking read returns as soon as one byte is there, with no timer.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return ioctl(fd, TCSETS2, &t) == 0;
}

}  // namespace vk6sim
