/*
 * Copies what QSerialPortInfo reports into the program's own records, keeping its order.
 */
#include <QSerialPortInfo>

#include "writer/port/serial_devices.h"

std::vector<SerialDeviceInfo> SystemSerialDevices() {
    std::vector<SerialDeviceInfo> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialDeviceInfo device;
        device.systemLocation = info.systemLocation();
        device.description = info.description();
        device.manufacturer = info.manufacturer();
        device.serialNumber = info.serialNumber();
        // The two ids are set together or not at all; UsbIdsText gives an empty text unless it has
        // both.
        if (info.hasVendorIdentifier() && info.hasProductIdentifier()) {
            device.vendorId = info.vendorIdentifier();
            device.productId = info.productIdentifier();
        }
        devices.push_back(device);
    }
    return devices;
}
