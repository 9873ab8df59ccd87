// The serial devices the system knows, with what their drivers tell of them (for the device list and the
// audit trail's USB identity).
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct SerialDeviceInfo {
    QString systemLocation;  // a device path on POSIX, "COMn" on Windows
    QString description;
    QString manufacturer;
    QString serialNumber;
    std::optional<uint16_t> vendorId;  // USB devices only
    std::optional<uint16_t> productId;
};

std::vector<SerialDeviceInfo> SystemSerialDevices();

// "0403:6001" for a USB device, empty otherwise.
QString UsbIdsText(const SerialDeviceInfo& device);
