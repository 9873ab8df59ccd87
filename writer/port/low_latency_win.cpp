// On Windows a USB adapter's latency timer is a setting of its driver, kept in the system for the device
// (the port's advanced settings in the Device Manager), not something a program can ask for when it opens
// the port; changing it there needs an administrator. The open's note says where to set it.
#include "writer/port/low_latency.h"

QString RequestLowLatency(qintptr) {
    return QStringLiteral(
        "not settable by a program on Windows: set the adapter's latency timer (for example 1 ms) in the "
        "port's advanced settings in the Device Manager");
}
