// The parts of the device lock that are the same on every system: names, texts and ownership.
#include "writer/port/device_lock.h"

#include <QByteArrayList>
#include <utility>

// Builds the names and refusal texts of device locks, finds an flock's holder in a lock listing,
// and moves ownership between DeviceLock objects. Taking and freeing a lock is left to each
// platform's Acquire and Release, which use these names and fields. A moved-from lock holds
// nothing, so each handle is released once.
QString LockFileName(const QString& realDevice) {
    QString name = realDevice.startsWith(QLatin1Char('/')) ? realDevice.mid(1) : realDevice;
    // "%" goes first, or the "%" of a new "%5F" would be escaped again. "/dev/a_b" gives
    // "dev_a%5Fb" and "/dev/a/b" gives "dev_a_b", so the two stay apart.
    name.replace(QLatin1Char('%'), QStringLiteral("%25"));
    name.replace(QLatin1Char('_'), QStringLiteral("%5F"));
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("vk6-") + name + QStringLiteral(".lock");
}

namespace {

// "COM5 (/dev/pts/3)", or the port alone when the device is unknown or bears the same name.
QString PortAndDevice(const QString& portName, const QString& device) {
    if (device.isEmpty() || device == portName) return portName;
    return QStringLiteral("%1 (%2)").arg(portName, device);
}

}  // namespace

DetailText LockRefusalText(const QString& portName, const LockHolder& holder) {
    const QString port = PortAndDevice(portName, holder.device);
    if (holder.pid <= 0)
        return DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1 は他のプロセスが使用中です。")).Arg(port);
    if (holder.program.isEmpty())
        return DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1 はプロセス %2 が使用中です。"))
            .Arg(port)
            .Arg(holder.pid);
    return DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1 はプロセス %2 (%3) が使用中です。"))
        .Arg(port)
        .Arg(holder.pid)
        .Arg(holder.program);
}

DetailText LockFailureText(const QString& portName, const QString& realDevice, const QString& reason) {
    return DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1 をロックできません: %2。"))
        .Arg(PortAndDevice(portName, realDevice))
        .Arg(reason);
}

qint64 FlockHolderPid(const QByteArray& procLocks, quint32 major, quint32 minor, quint64 inode) {
    // Major 0, minor 25 and inode 6 give "00:19:6": hex padded to two digits, then the inode in
    // decimal.
    const QByteArray file = QByteArray::number(major, 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(minor, 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(inode);
    for (const QByteArray& line : procLocks.split('\n')) {
        // "1: FLOCK  ADVISORY  WRITE 1234 00:19:6 0 EOF"; a waiter's line has "->" after the number.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The "->" shifts a waiter's fields by one, so fields[1] is not "FLOCK" and only holders
        // match. The size check also drops the empty piece after the last newline.
        if (fields.size() < 6 || fields[1] != "FLOCK") continue;
        if (fields[5] != file) continue;
        bool ok = false;
        const qint64 pid = fields[4].toLongLong(&ok);
        if (ok && pid > 0) return pid;
    }
    return 0;
}

DeviceLock::~DeviceLock() {
    Release();
}

// Moving a plain int or pointer leaves the source unchanged, hence the exchange: the source's
// destructor must find nothing to close.
DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : device_(std::move(other.device_)),
      lockFile_(std::move(other.lockFile_)),
      note_(std::move(other.note_)),
      fd_(std::exchange(other.fd_, -1)),
      nodeFd_(std::exchange(other.nodeFd_, -1)),
      lockObject_(std::exchange(other.lockObject_, nullptr)),
      holderRecord_(std::exchange(other.holderRecord_, nullptr)) {}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
    if (this != &other) {
        // Must come before the fields are overwritten: Release still needs the old handles and, on
        // POSIX, the old lockFile_ to remove.
        Release();
        device_ = std::move(other.device_);
        lockFile_ = std::move(other.lockFile_);
        note_ = std::move(other.note_);
        fd_ = std::exchange(other.fd_, -1);
        nodeFd_ = std::exchange(other.nodeFd_, -1);
        lockObject_ = std::exchange(other.lockObject_, nullptr);
        holderRecord_ = std::exchange(other.holderRecord_, nullptr);
    }
    return *this;
}
