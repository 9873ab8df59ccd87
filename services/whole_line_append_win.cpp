// Whole-line appends on Windows: LockFileEx on a byte far beyond any end of file as the writers' lock (it
// keeps no reader out), the line written at the end of the file in one WriteFile under it, and the file cut
// back with SetEndOfFile after a short write.
#include <windows.h>

#include <QDir>
#include <QFileInfo>
#include <string>

#include "services/whole_line_append.h"
#include "services/windows_error.h"

namespace {

// The reason an open failed, in the words a user acts on: a missing folder is named, and so is a folder
// where the file should be (the system only says "Access is denied" for it).
QString OpenProblem(const QString& path, DWORD error) {
    if (error == ERROR_PATH_NOT_FOUND) {
        const QString folder = QFileInfo(path).absolutePath();
        return QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(folder));
    }
    if (error == ERROR_ACCESS_DENIED && QFileInfo(path).isDir()) return QStringLiteral("Is a directory");
    return WindowsErrorText(error);
}

class AppendFile {
  public:
    // Opens for writing, creating a missing file. Readers and other writers keep their access.
    explicit AppendFile(const QString& path) {
        const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
        if (native.empty()) {
            error_ = ERROR_PATH_NOT_FOUND;
            return;
        }
        handle_ =
            CreateFileW(native.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) error_ = GetLastError();
    }
    ~AppendFile() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    HANDLE handle() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    DWORD error() const { return error_; }
    // Closes now, for its result.
    DWORD Close() {
        const BOOL closed = CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed ? 0 : GetLastError();
    }

  private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    DWORD error_ = 0;
};

// The writers' lock: one byte at the far end of the offsets, where no file reaches, so that it never
// stands in a reader's way. Released with the handle at the latest.
class WritersLock {
  public:
    explicit WritersLock(HANDLE file) : file_(file) {
        OVERLAPPED range = Range();
        // A file system without byte-range locks leaves the line to the write at the end alone.
        held_ = LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &range) != 0;
    }
    ~WritersLock() {
        if (!held_) return;
        OVERLAPPED range = Range();
        UnlockFileEx(file_, 0, 1, 0, &range);
    }
    WritersLock(const WritersLock&) = delete;
    WritersLock& operator=(const WritersLock&) = delete;

  private:
    static OVERLAPPED Range() {
        OVERLAPPED range{};
        range.Offset = 0xFFFFFFFEu;
        range.OffsetHigh = 0x7FFFFFFFu;
        return range;
    }

    HANDLE file_;
    bool held_ = false;
};

// The file's length, when it is a file on a disk (a device or pipe has none to cut back to).
bool DiskFileSize(HANDLE file, LARGE_INTEGER* size) {
    return GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, size) != 0;
}

}  // namespace

QString AppendTargetProblem(const QString& path) {
    const AppendFile file(path);
    if (!file.valid()) return OpenProblem(path, file.error());
    return {};
}

QString AppendWholeLine(const QString& path, const QByteArray& line) {
    AppendFile file(path);
    if (!file.valid()) return OpenProblem(path, file.error());
    QString why;
    {
        const WritersLock lock(file.handle());
        // Under the lock no other writer moves the end: this is where the line begins.
        LARGE_INTEGER before{};
        const bool sized = DiskFileSize(file.handle(), &before);
        // Offset all ones: the write goes to the end of the file as it is then, as with O_APPEND.
        OVERLAPPED atEnd{};
        atEnd.Offset = 0xFFFFFFFFu;
        atEnd.OffsetHigh = 0xFFFFFFFFu;
        DWORD written = 0;
        const BOOL ok =
            WriteFile(file.handle(), line.constData(), static_cast<DWORD>(line.size()), &written, &atEnd);
        const DWORD writeError = ok ? 0 : GetLastError();
        if (!ok || written != static_cast<DWORD>(line.size())) {
            why = !ok ? WindowsErrorText(writeError)
                      : QStringLiteral(
                            "the file took only %1 of the line's %2 bytes (no space left, or a quota)")
                            .arg(written)
                            .arg(line.size());
            LARGE_INTEGER after{};
            const bool grew =
                sized && (!GetFileSizeEx(file.handle(), &after) || after.QuadPart != before.QuadPart);
            if (grew && (!SetFilePointerEx(file.handle(), before, nullptr, FILE_BEGIN) ||
                         !SetEndOfFile(file.handle())))
                why += QStringLiteral(
                           "; the part written could not be cut off again (%1): the file ends in an "
                           "incomplete line")
                           .arg(WindowsErrorText(GetLastError()));
        }
    }  // the writers' lock goes here, the handle below
    if (!why.isEmpty()) return why;
    const DWORD closeError = file.Close();
    return closeError == 0 ? QString() : WindowsErrorText(closeError);
}
