// One user per real device: an exclusive lock on the device behind a port, held for a whole run.
// The terminal's exclusive mode does not bind root and does not see another name for the same device; this
// lock does both. POSIX: flock on a file named after the real device in the lock directory, and flock on
// the device node itself, which every process meets whatever lock directory it was given. Windows: a named
// object per COM port in the machine's global namespace, which every account and session meets (the system
// itself opens a COM port for one opener at a time; the lock keeps the port ours between the closes and
// opens of one run, and names who holds it). A lock that cannot be taken refuses the port: it fails closed.
#pragma once

#include <QString>
#include <optional>

#include "writer/detail_text.h"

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
DetailText LockRefusalText(const QString& portName, const LockHolder& holder);

// Why a device was not locked.
struct LockRefusal {
    enum class Kind {
        InUse,             // another holds it (this process under another name included): `holder` says who
        CannotLock,        // the lock itself cannot be taken: `reason` names the file or device and the error
        DeviceUnopenable,  // the device is there but does not open: `reason` is the system's error text
    };
    Kind kind = Kind::InUse;
    LockHolder holder;
    QString reason;
};

// The reason of a port refused for a lock that cannot be taken: "COM5 (/dev/pts/3) cannot be locked:
// /nonexistent/vk6-dev_pts_3.lock: No such file or directory."
DetailText LockFailureText(const QString& portName, const QString& realDevice, const QString& reason);

// The PID that holds an flock on the file with this device number and inode, as /proc/locks lists it
// ("1: FLOCK  ADVISORY  WRITE 1234 00:19:6 0 EOF", the device number's major and minor in hex); 0 when
// none does.
qint64 FlockHolderPid(const QByteArray& procLocks, quint32 major, quint32 minor, quint64 inode);

// Whether the device node is held as well as the lock file. A port that opens no device (a scripted port in
// tests) must not hold the system's devices that its port texts happen to name.
enum class DeviceNodeLock { Take, Skip };

class DeviceLock {
  public:
    // A lock that holds nothing.
    DeviceLock() = default;
    ~DeviceLock();
    DeviceLock(DeviceLock&& other) noexcept;
    DeviceLock& operator=(DeviceLock&& other) noexcept;
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

    // Locks the real device behind `device`. std::nullopt when it is not locked: *refusal says why (held by
    // another, or a lock that cannot be taken: no lock directory, a link or a FIFO at the lock file's path,
    // a file system without flock). A device that does not exist is no refusal: there is nothing to guard
    // and its port fails to open by itself; the result then holds nothing and Note() says why.
    static std::optional<DeviceLock> Acquire(const QString& device, DeviceNodeLock node,
                                             LockRefusal* refusal);

    const QString& Device() const { return device_; }
    bool Held() const { return fd_ >= 0 || lockObject_ != nullptr; }
    // Why nothing is held, or what was held with less than usual (for the debug log).
    const QString& Note() const { return note_; }

  private:
    void Release();

    QString device_;    // the real device
    QString lockFile_;  // POSIX: the file whose flock is held
    QString note_;
    int fd_ = -1;      // POSIX: the open lock file
    int nodeFd_ = -1;  // POSIX: the device node, open and flocked (-1 when it is no terminal or not asked)
    void* lockObject_ = nullptr;    // Windows: the named object whose existence is the lock
    void* holderRecord_ = nullptr;  // Windows: the named memory that tells others our PID, when made
};

// The directory of the lock files: $VK6_LOCK_DIR when set (and then only that), else /run/lock when this user
// may write there, else the user's runtime directory. Empty when there is none, and on Windows, whose locks
// are named objects, not files.
QString LockDirectory();
