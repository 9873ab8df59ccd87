/*
 * Joins the two USB numbers as zero-padded lowercase hex, or gives nothing without both.
 */
#include "writer/port/serial_devices.h"

QString UsbIdsText(const SerialDeviceInfo& device) {
    if (!device.vendorId || !device.productId) return {};
    return QStringLiteral("%1:%2")
        .arg(*device.vendorId, 4, 16, QLatin1Char('0'))
        .arg(*device.productId, 4, 16, QLatin1Char('0'));
}
