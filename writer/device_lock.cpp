// The parts of the device lock that are the same on every system: names, texts and ownership.
#include "writer/device_lock.h"

QString LockFileName(const QString& realDevice) {
    QString name = realDevice.startsWith(QLatin1Char('/')) ? realDevice.mid(1) : realDevice;
    name.replace(QLatin1Char('%'), QStringLiteral("%25"));
    name.replace(QLatin1Char('_'), QStringLiteral("%5F"));
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("vk6-") + name + QStringLiteral(".lock");
}

QString LockRefusalText(const QString& portName, const LockHolder& holder) {
    QString text = portName;
    if (!holder.device.isEmpty() && holder.device != portName)
        text += QStringLiteral(" (%1)").arg(holder.device);
    if (holder.pid <= 0) return text + QStringLiteral(" is in use by another process.");
    text += QStringLiteral(" is in use by process %1").arg(holder.pid);
    if (!holder.program.isEmpty()) text += QStringLiteral(" (%1)").arg(holder.program);
    return text + QLatin1Char('.');
}

DeviceLock::~DeviceLock() {
    Release();
}

DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : device_(std::move(other.device_)),
      lockFile_(std::move(other.lockFile_)),
      note_(std::move(other.note_)),
      fd_(other.fd_) {
    other.fd_ = -1;
}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
    if (this != &other) {
        Release();
        device_ = std::move(other.device_);
        lockFile_ = std::move(other.lockFile_);
        note_ = std::move(other.note_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}
