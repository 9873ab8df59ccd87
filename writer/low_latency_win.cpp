// On Windows the adapter's latency timer is a driver setting of the device (its advanced port settings),
// not something an application sets per open.
#include "writer/low_latency.h"

QString RequestLowLatency(qintptr) {
    return QStringLiteral("set the adapter's latency timer in its driver settings");
}
