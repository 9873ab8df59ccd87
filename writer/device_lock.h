// One user per real device: an exclusive advisory lock on the device behind a port, held for a whole run.
// The terminal's exclusive mode does not bind root and does not see another name for the same device; this
// lock does both. POSIX: flock on a file named after the real device in the lock directory; Windows opens
// COM ports exclusively itself.
#pragma once

#include <QString>
#include <optional>

inline constexpr const char* kLockDirVar = "VK6_LOCK_DIR";

// The real device behind a port path: every link followed. A path that does not resolve (no such device)
// stays as given, made absolute and clean, so two spellings of one missing device still compare equal.
// Windows: the COM name without a "\\.\" prefix, upper case.
QString RealDevicePath(const QString& device);

// The name of the lock file of a real device: "vk6-" + the path with "/" as "_" + ".lock"
// ("/dev/ttyS0" -> "vk6-dev_ttyS0.lock"); "_" and "%" in the path are escaped so that no two devices share
// one.
QString LockFileName(const QString& realDevice);

// Who holds a device whose lock was refused.
struct LockHolder {
    QString device;   // the real device
    qint64 pid = 0;   // 0 when the holder could not be told
    QString program;  // its program name, when the system tells
};

// The reason of a refused open, after the port text: "COM5 (/dev/pts/3) is in use by process 1234
// (vk6update-cli)."
QString LockRefusalText(const QString& portName, const LockHolder& holder);

class DeviceLock {
  public:
    // A lock that holds nothing.
    DeviceLock() = default;
    ~DeviceLock();
    DeviceLock(DeviceLock&& other) noexcept;
    DeviceLock& operator=(DeviceLock&& other) noexcept;
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

    // Locks the real device behind `device`. std::nullopt when another holds it (this process under another
    // name included): *holder says who. A lock that cannot be taken for want of a lock directory or a
    // device is no refusal: the result then holds nothing and Note() says why.
    static std::optional<DeviceLock> Acquire(const QString& device, LockHolder* holder);

    const QString& Device() const { return device_; }
    bool Held() const { return fd_ >= 0; }
    // Why nothing is held (for the debug log).
    const QString& Note() const { return note_; }

  private:
    void Release();

    QString device_;    // the real device
    QString lockFile_;  // POSIX: the file whose flock is held
    QString note_;
    int fd_ = -1;  // POSIX: the open lock file; Windows holds nothing
};

// The directory of the lock files: $VK6_LOCK_DIR when set (and then only that), else /run/lock when this user
// may write there, else the user's runtime directory. Empty when there is none.
QString LockDirectory();
