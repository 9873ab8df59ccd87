#include "writer/port/low_latency.h"

#if defined(__linux__)
#include <linux/serial.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

QString RequestLowLatency(qintptr handle) {
    const int fd = static_cast<int>(handle);
    serial_struct info{};
    // A driver without serial settings (a pseudo-terminal, a CDC ACM modem) has no latency timer either.
    if (::ioctl(fd, TIOCGSERIAL, &info) != 0)
        return errno == ENOTTY ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    if (info.flags & ASYNC_LOW_LATENCY) return {};
    info.flags |= ASYNC_LOW_LATENCY;
    if (::ioctl(fd, TIOCSSERIAL, &info) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}
#else
QString RequestLowLatency(qintptr) {
    return QStringLiteral("not available on this system");
}
#endif
