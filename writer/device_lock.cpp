// The parts of the device lock that are the same on every system: names, texts and ownership.
#include "writer/device_lock.h"

#include <QByteArrayList>

QString LockFileName(const QString& realDevice) {
    QString name = realDevice.startsWith(QLatin1Char('/')) ? realDevice.mid(1) : realDevice;
    // The order matters. "%" goes first, or the percent sign of "%5F" would be escaped again; "_"
    // goes before "/", or the separators would be taken for real underscores. "/dev/tty_1" becomes
    // "vk6-dev_tty%5F1.lock".
    name.replace(QLatin1Char('%'), QStringLiteral("%25"));
    name.replace(QLatin1Char('_'), QStringLiteral("%5F"));
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("vk6-") + name + QStringLiteral(".lock");
}

QString LockRefusalText(const QString& portName, const LockHolder& holder) {
    QString text = portName;
    // The real device is added only when it tells the reader more than the port name does.
    if (!holder.device.isEmpty() && holder.device != portName)
        text += QStringLiteral(" (%1)").arg(holder.device);
    if (holder.pid <= 0) return text + QStringLiteral(" is in use by another process.");
    text += QStringLiteral(" is in use by process %1").arg(holder.pid);
    if (!holder.program.isEmpty()) text += QStringLiteral(" (%1)").arg(holder.program);
    return text + QLatin1Char('.');
}

QString LockFailureText(const QString& portName, const QString& realDevice, const QString& reason) {
    QString text = portName;
    if (!realDevice.isEmpty() && realDevice != portName) text += QStringLiteral(" (%1)").arg(realDevice);
    return text + QStringLiteral(" cannot be locked: ") + reason + QLatin1Char('.');
}

// Builds the key that the lock table uses for a file: major and minor in hex with at least two
// digits, then the inode in decimal. Major 0, minor 25, inode 6 gives "00:19:6". Returns 0 when no
// line names a holder, which LockRefusalText words as another process.
qint64 FlockHolderPid(const QByteArray& procLocks, quint32 major, quint32 minor, quint64 inode) {
    const QByteArray file = QByteArray::number(major, 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(minor, 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(inode);
    for (const QByteArray& line : procLocks.split('\n')) {
        // "1: FLOCK  ADVISORY  WRITE 1234 00:19:6 0 EOF"; a waiter's line has "->" after the number.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // In a waiter's line the "->" moves into field 1, so this test drops it and only holders
        // are left.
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

DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : device_(std::move(other.device_)),
      lockFile_(std::move(other.lockFile_)),
      note_(std::move(other.note_)),
      fd_(other.fd_),
      nodeFd_(other.nodeFd_) {
    // The descriptors now belong to the new object; -1 keeps the destructor of the old one from
    // releasing the lock.
    other.fd_ = -1;
    other.nodeFd_ = -1;
}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far is given up before its members are overwritten. The self-check
        // above keeps a self-move from dropping its own lock.
        Release();
        device_ = std::move(other.device_);
        lockFile_ = std::move(other.lockFile_);
        note_ = std::move(other.note_);
        fd_ = other.fd_;
        nodeFd_ = other.nodeFd_;
        other.fd_ = -1;
        other.nodeFd_ = -1;
    }
    return *this;
}
