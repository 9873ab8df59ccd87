// The device lock on Windows: the system already opens a COM port for one user at a time, whatever the
// account and in this process too, so there is nothing to add and nothing that could fail open; the lock
// only names the device.
#include "writer/device_lock.h"

QString RealDevicePath(const QString& device) {
    QString name = device;
    if (name.startsWith(QLatin1String("\\\\.\\"))) name = name.mid(4);
    return name.toUpper();
}

QString LockDirectory() {
    return {};
}

std::optional<DeviceLock> DeviceLock::Acquire(const QString& device, DeviceNodeLock, LockRefusal*) {
    DeviceLock lock;
    lock.device_ = RealDevicePath(device);
    lock.note_ = QStringLiteral("device lock: the system opens %1 exclusively").arg(lock.device_);
    return lock;
}

void DeviceLock::Release() {
    fd_ = -1;
    nodeFd_ = -1;
}
