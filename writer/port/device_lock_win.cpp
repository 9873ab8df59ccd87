// The device lock on Windows: a named event per COM port in the machine's global namespace, which every
// account and session meets. The event's existence is the lock: whoever creates it holds the port, and the
// system removes it with the last handle, so a killed holder's lock is gone with it. Its PID goes into a
// named memory block beside it, so that a refused run can name the holder.
//
// The system opens a COM port for one opener at a time anyway (a second open is refused with "Access is
// denied"); the lock adds that the port stays this run's between its closes and opens (a new bit rate, the
// reader's restart), that another name of the port in this process is refused too, and who holds it.
#include <windows.h>

#include <QFileInfo>
#include <vector>

#include "services/windows_error.h"
#include "writer/port/device_lock.h"

namespace {

// A holder that has just created the lock may not have published its PID yet: look again, this often.
constexpr int kHolderReadAttempts = 50;
constexpr DWORD kHolderReadPauseMs = 2;

std::wstring Wide(const QString& text) {
    return text.toStdWString();
}

// The name of one of the lock's objects: "Global\vk6-COM5.lock". A backslash is no part of an object's own
// name: a device path ("GLOBALROOT\Device\Serial0") keeps its parts apart with "_" as the lock files do.
QString ObjectName(const QString& scope, const QString& device, const QString& suffix = {}) {
    QString path = device;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return scope + QLatin1Char('\\') + LockFileName(path) + suffix;
}

QString LockName(const QString& device) {
    return ObjectName(QStringLiteral("Global"), device);
}

// The PID record: in the global namespace when this account may create memory there (an administrator, a
// service), else in the session's own; a refused run reads both.
const QStringList kRecordScopes = {QStringLiteral("Global"), QStringLiteral("Local")};
const QString kRecordSuffix = QStringLiteral(".pid");

HANDLE PublishPid(const QString& device) {
    for (const QString& scope : kRecordScopes) {
        const std::wstring name = Wide(ObjectName(scope, device, kRecordSuffix));
        HANDLE record =
            CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD), name.c_str());
        if (record == nullptr) continue;
        if (GetLastError() == ERROR_ALREADY_EXISTS) {  // a record its holder left to a reader for a moment
            CloseHandle(record);
            continue;
        }
        if (void* view = MapViewOfFile(record, FILE_MAP_WRITE, 0, 0, sizeof(DWORD))) {
            *static_cast<volatile DWORD*>(view) = GetCurrentProcessId();
            UnmapViewOfFile(view);
            return record;
        }
        CloseHandle(record);
    }
    return nullptr;
}

// The PID the holder published; 0 when none can be read (not yet written, or in another session).
DWORD ReadPid(const QString& device) {
    for (const QString& scope : kRecordScopes) {
        const std::wstring name = Wide(ObjectName(scope, device, kRecordSuffix));
        HANDLE record = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
        if (record == nullptr) continue;
        DWORD pid = 0;
        if (const void* view = MapViewOfFile(record, FILE_MAP_READ, 0, 0, sizeof(DWORD))) {
            pid = *static_cast<const volatile DWORD*>(view);
            UnmapViewOfFile(view);
        }
        CloseHandle(record);
        if (pid != 0) return pid;
    }
    return 0;
}

// The running program's name ("vk6update-cli"); empty when the process is gone or may not be asked.
QString RunningProgram(DWORD pid, bool* alive) {
    *alive = false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) {
        *alive = GetLastError() == ERROR_ACCESS_DENIED;  // there, but another account's
        return {};
    }
    DWORD code = 0;
    *alive = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    QString program;
    std::vector<wchar_t> path(MAX_PATH * 4);
    DWORD length = static_cast<DWORD>(path.size());
    if (*alive && QueryFullProcessImageNameW(process, 0, path.data(), &length))
        program = QFileInfo(QString::fromWCharArray(path.data(), static_cast<qsizetype>(length)))
                      .completeBaseName();
    CloseHandle(process);
    return program;
}

// Whether a COM name is unknown to the system: no such port (now). A path to a device object is taken as
// it is: its open says whether it is there.
bool NoSuchPort(const QString& device) {
    if (device.contains(QLatin1Char('\\')) || device.contains(QLatin1Char('/'))) return false;
    wchar_t target[512];
    if (QueryDosDeviceW(Wide(device).c_str(), target, 512) != 0) return false;
    return GetLastError() == ERROR_FILE_NOT_FOUND;
}

// Creating the event was refused: either it exists and belongs to another account (the port is in use), or
// this process may not create objects there at all (the lock cannot be taken).
bool ExistsForAnotherAccount(const std::wstring& name) {
    HANDLE existing = OpenEventW(SYNCHRONIZE, FALSE, name.c_str());
    if (existing != nullptr) {
        CloseHandle(existing);
        return true;
    }
    return GetLastError() == ERROR_ACCESS_DENIED;
}

}  // namespace

QString RealDevicePath(const QString& device) {
    QString name = device;
    if (name.startsWith(QLatin1String("\\\\.\\"))) name = name.mid(4);
    return name.toUpper();
}

QString LockDirectory() {
    return {};
}

// `node` has no part here: the one namespace is met by every process, and the system's exclusive open
// stands where the POSIX lock on the device node does.
std::optional<DeviceLock> DeviceLock::Acquire(const QString& device, DeviceNodeLock, LockRefusal* refusal) {
    DeviceLock lock;
    lock.device_ = RealDevicePath(device);
    if (lock.device_.isEmpty()) {
        lock.note_ = QStringLiteral("device lock: no device %1").arg(device);
        return lock;
    }
    // The lock is taken whether or not the system lists the port now: the list can lag behind a port that
    // opens (Wine's serial map, a driver that registers late), and a lock that stood aside for it would let
    // a second run write to the same module.
    const std::wstring name = Wide(LockName(lock.device_));
    for (int attempt = 0; attempt < kHolderReadAttempts; ++attempt) {
        HANDLE object = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
        const DWORD error = GetLastError();
        if (object != nullptr && error != ERROR_ALREADY_EXISTS) {
            lock.lockObject_ = object;
            lock.holderRecord_ = PublishPid(lock.device_);
            // Without the record others still meet the lock; they only cannot name us.
            if (lock.holderRecord_ == nullptr)
                lock.note_ = QStringLiteral("device lock: %1: PID not published").arg(LockName(lock.device_));
            return lock;
        }
        if (object != nullptr) CloseHandle(object);
        const bool anotherAccount = object == nullptr && error == ERROR_ACCESS_DENIED;
        if (object == nullptr && (!anotherAccount || !ExistsForAnotherAccount(name))) {
            // A missing port cannot be opened either: its open names the real problem.
            if (NoSuchPort(lock.device_)) {
                lock.note_ = QStringLiteral("device lock: no device %1").arg(device);
                return lock;
            }
            *refusal =
                LockRefusal{LockRefusal::Kind::CannotLock,
                            {lock.device_, 0, {}},
                            QStringLiteral("%1: %2").arg(LockName(lock.device_), WindowsErrorText(error))};
            return std::nullopt;
        }
        if (const DWORD pid = ReadPid(lock.device_); pid != 0) {
            bool alive = false;
            const QString program = RunningProgram(pid, &alive);
            if (alive) {
                *refusal = LockRefusal{LockRefusal::Kind::InUse, {lock.device_, pid, program}, {}};
                return std::nullopt;
            }
        }
        // Another account's holder publishes where this one cannot look: it stays unnamed.
        if (anotherAccount) break;
        Sleep(kHolderReadPauseMs);
    }
    *refusal = LockRefusal{LockRefusal::Kind::InUse, {lock.device_, 0, {}}, {}};
    return std::nullopt;
}

void DeviceLock::Release() {
    if (holderRecord_ != nullptr) CloseHandle(static_cast<HANDLE>(holderRecord_));
    holderRecord_ = nullptr;
    if (lockObject_ != nullptr) CloseHandle(static_cast<HANDLE>(lockObject_));
    lockObject_ = nullptr;
    fd_ = -1;
    nodeFd_ = -1;
}
