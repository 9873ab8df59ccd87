// Regular files on Windows. A device (CON, NUL, COM5, a path under \\.\) is told by its name and refused
// before anything opens it: opening a port may already move its lines, and reading a console waits. Then
// the attributes refuse a directory, and what was opened must be a file on a disk (not a pipe or another
// device behind a link) of sane size.
#include <windows.h>

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <string>

#include "services/windows_error.h"
#include "writer/image/regular_file.h"

namespace {

QString SystemMessage(DWORD error) {
    // The words the POSIX build gives for a missing file, the ones users and scripts know.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME)
        return QStringLiteral("No such file or directory");
    return WindowsErrorText(error);
}

std::wstring Native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// A name the system takes for a device whatever folder it is in ("NUL", "C:\x\COM1.hex" on older
// systems), or a path in the device namespace ("\\.\COM5", "\\.\pipe\x", "\\?\GLOBALROOT\...").
bool IsDeviceName(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    if (native.startsWith(QLatin1String("\\\\.\\"))) return true;
    if (native.startsWith(QLatin1String("\\\\?\\"))) {
        // "\\?\C:\file" and "\\?\UNC\server\share" are files; anything else there is a device object.
        static const QRegularExpression kFileBelow(QStringLiteral(R"(^\\\\\?\\([A-Za-z]:|UNC\\))"),
                                                   QRegularExpression::CaseInsensitiveOption);
        return !kFileBelow.match(native).hasMatch();
    }
    static const QRegularExpression kReserved(
        QStringLiteral(R"(^(CON|PRN|AUX|NUL|CONIN\$|CONOUT\$|COM[0-9]|LPT[0-9])$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString name = native.section(QLatin1Char('\\'), -1);
    const QString stem = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed();
    return kReserved.match(stem).hasMatch();
}

// The attributes of what `path` names, without opening it; false with the reason when there is nothing.
bool Attributes(const QString& path, WIN32_FILE_ATTRIBUTE_DATA* data, QString* error) {
    if (path.isEmpty() || !GetFileAttributesExW(Native(path).c_str(), GetFileExInfoStandard, data)) {
        *error = SystemMessage(path.isEmpty() ? ERROR_FILE_NOT_FOUND : GetLastError());
        return false;
    }
    return true;
}

class FileHandle {
  public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE handle_;
};

// The open file when it is a readable regular file of at most maxBytes; else why not in *error.
HANDLE OpenChecked(const QString& path, qint64 maxBytes, QString* error) {
    if (IsDeviceName(path)) {
        *error = QStringLiteral("is a device, not a regular file");
        return INVALID_HANDLE_VALUE;
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!Attributes(path, &data, error)) return INVALID_HANDLE_VALUE;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        *error = regular_file::NotRegular(true);
        return INVALID_HANDLE_VALUE;
    }
    const HANDLE handle = CreateFileW(
        Native(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *error = SystemMessage(GetLastError());
        return INVALID_HANDLE_VALUE;
    }
    // What counts is what was opened: a link may lead to a pipe or a device.
    QString problem;
    LARGE_INTEGER size{};
    switch (GetFileType(handle)) {
        case FILE_TYPE_DISK:
            if (!GetFileSizeEx(handle, &size))
                problem = SystemMessage(GetLastError());
            else if (size.QuadPart > maxBytes)
                problem = regular_file::TooLarge(maxBytes);
            break;
        case FILE_TYPE_PIPE:
            problem = QStringLiteral("is a pipe, not a regular file");
            break;
        case FILE_TYPE_CHAR:
            problem = QStringLiteral("is a device, not a regular file");
            break;
        default:
            problem = regular_file::NotRegular(false);
            break;
    }
    if (!problem.isEmpty()) {
        CloseHandle(handle);
        *error = problem;
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

}  // namespace

QString RegularFileProblem(const QString& path, qint64 maxBytes) {
    QString error;
    const FileHandle file(OpenChecked(path, maxBytes, &error));
    return error;
}

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, QString* error) {
    const FileHandle file(OpenChecked(path, maxBytes, error));
    if (!file.valid()) return std::nullopt;
    QByteArray bytes;
    // A file that grows while it is read still stops one byte past the limit.
    constexpr qint64 kChunk = 1 << 16;
    for (;;) {
        const qint64 room = std::min(kChunk, maxBytes + 1 - bytes.size());
        if (room <= 0) break;
        const qsizetype at = bytes.size();
        bytes.resize(at + room);
        DWORD n = 0;
        if (!ReadFile(file.get(), bytes.data() + at, static_cast<DWORD>(room), &n, nullptr)) {
            *error = SystemMessage(GetLastError());
            return std::nullopt;
        }
        bytes.resize(at + static_cast<qsizetype>(n));
        if (n == 0) break;
    }
    if (bytes.size() > maxBytes) {
        *error = regular_file::TooLarge(maxBytes);
        return std::nullopt;
    }
    return bytes;
}

QString SerialDeviceProblem(const QString& path) {
    // A device is known by its name alone: whether it is a serial one only its open can tell, and that is
    // not done here.
    if (IsDeviceName(path)) return {};
    WIN32_FILE_ATTRIBUTE_DATA data{};
    QString error;
    if (!Attributes(path, &data, &error)) return error;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return QStringLiteral("is a directory, not a serial device");
    return QStringLiteral("is a regular file, not a serial device");
}
