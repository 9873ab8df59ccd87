// Serial devices on Windows: the ports class of the device manager (names, makers, USB identities), and
// every other port the serial drivers list in the registry's serial device map.
#include <windows.h>
// after windows.h
#include <devguid.h>
#include <setupapi.h>

#include <QRegularExpression>
#include <algorithm>

#include "writer/port/serial_devices.h"
#include "writer/port/system_ports.h"

namespace {

// Empty when the property is missing, is not a plain string or does not fit. The size passed is
// one wchar_t short of the zeroed buffer, so the text stays terminated even if the stored value is
// not.
QString DeviceProperty(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property) {
    wchar_t buffer[512] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(set, device, property, &type, reinterpret_cast<BYTE*>(buffer),
                                           sizeof(buffer) - sizeof(wchar_t), nullptr) ||
        type != REG_SZ)
        return {};
    return QString::fromWCharArray(buffer);
}

QString PortNameOf(HDEVINFO set, SP_DEVINFO_DATA* device) {
    HKEY key = SetupDiOpenDevRegKey(set, device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    // SetupDiOpenDevRegKey reports failure with INVALID_HANDLE_VALUE, not with a null key.
    if (key == INVALID_HANDLE_VALUE) return {};
    wchar_t buffer[64] = {};
    DWORD bytes = sizeof(buffer) - sizeof(wchar_t);
    DWORD type = 0;
    const bool read = RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                                       &bytes) == ERROR_SUCCESS &&
                      type == REG_SZ;
    RegCloseKey(key);
    return read ? QString::fromWCharArray(buffer) : QString();
}

// "USB\VID_0403&PID_6001\A50285BI": the USB identity and, for a device with one, its serial number.
void ReadUsbIdentity(const QString& instanceId, SerialDeviceInfo* device) {
    // Whatever stands between the product id and the next backslash, such as "&MI_00", is passed
    // over.
    static const QRegularExpression usb(
        QStringLiteral("VID_([0-9A-Fa-f]{4})&PID_([0-9A-Fa-f]{4})(?:[^\\\\]*)\\\\([^\\\\&]+)?"));
    const auto match = usb.match(instanceId);
    if (!match.hasMatch()) return;
    // Four hex digits fit in 16 bits, so the casts lose nothing: "0403" becomes 0x0403.
    device->vendorId = static_cast<uint16_t>(match.captured(1).toUInt(nullptr, 16));
    device->productId = static_cast<uint16_t>(match.captured(2).toUInt(nullptr, 16));
    device->serialNumber = match.captured(3);
}

}  // namespace

// The device manager's entries go in first because they carry the details; the serial map then
// adds bare names for ports not yet listed. If the device set cannot be opened, the map alone
// supplies the list.
std::vector<SerialDeviceInfo> SystemSerialDevices() {
    std::vector<SerialDeviceInfo> devices;
    HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (set != INVALID_HANDLE_VALUE) {
        SP_DEVINFO_DATA device{};
        // SetupDiEnumDeviceInfo fails unless cbSize holds the structure's size beforehand.
        device.cbSize = sizeof(device);
        for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
            SerialDeviceInfo info;
            info.systemLocation = PortNameOf(set, &device);
            // An empty name fails this test too, so a device whose port name could not be read is
            // left out here.
            if (!info.systemLocation.startsWith(QStringLiteral("COM"))) continue;  // LPT and the like
            info.description = DeviceProperty(set, &device, SPDRP_FRIENDLYNAME);
            if (info.description.isEmpty()) info.description = DeviceProperty(set, &device, SPDRP_DEVICEDESC);
            info.manufacturer = DeviceProperty(set, &device, SPDRP_MFG);
            wchar_t instance[512] = {};
            // This size counts characters, not bytes as in DeviceProperty; 511 keeps the last zero
            // of the buffer.
            if (SetupDiGetDeviceInstanceIdW(set, &device, instance, 511, nullptr))
                ReadUsbIdentity(QString::fromWCharArray(instance), &info);
            devices.push_back(info);
        }
        SetupDiDestroyDeviceInfoList(set);
    }
    // Ports without a device-manager entry (virtual ports, Wine's mapped devices) are in the serial map only.
    for (const QString& port : SystemPortTexts()) {
        // The search includes entries added by this loop, so a name that SystemPortTexts repeats
        // is still listed once. The match is exact, case included.
        const bool known = std::any_of(devices.begin(), devices.end(),
                                       [&](const SerialDeviceInfo& d) { return d.systemLocation == port; });
        if (known) continue;
        SerialDeviceInfo info;
        info.systemLocation = port;
        devices.push_back(info);
    }
    return devices;
}
