// Whole-line appends on Windows: a lock on a byte far beyond any end of file as the writers' lock (it
// keeps no reader out), the write at the end under it, SetEndOfFile() after a short write.
#include <windows.h>

#include <QDir>
#include <QFileInfo>

#include "writer/whole_line_append.h"

namespace {

QString ErrorText(DWORD error) {
    return qt_error_string(static_cast<int>(error));
}

QString OpenProblem(const QString& path, DWORD error) {
    if (error == ERROR_PATH_NOT_FOUND) {
        const QString folder = QFileInfo(path).absolutePath();
        return QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(folder));
    }
    return ErrorText(error);
}

HANDLE OpenForAppend(const QString& path) {
    return CreateFileW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()), GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

OVERLAPPED WritersLockRange() {
    OVERLAPPED range{};
    range.Offset = 0xFFFFFFFEu;
    range.OffsetHigh = 0x7FFFFFFFu;
    return range;
}

}  // namespace

QString AppendTargetProblem(const QString& path) {
    const HANDLE file = OpenForAppend(path);
    if (file == INVALID_HANDLE_VALUE) return OpenProblem(path, GetLastError());
    CloseHandle(file);
    return {};
}

QString AppendWholeLine(const QString& path, const QByteArray& line) {
    const HANDLE file = OpenForAppend(path);
    if (file == INVALID_HANDLE_VALUE) return OpenProblem(path, GetLastError());
    OVERLAPPED lock = WritersLockRange();
    const bool locked = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &lock) != 0;
    LARGE_INTEGER before{};
    const bool sized = GetFileSizeEx(file, &before) != 0;
    LARGE_INTEGER zero{};
    SetFilePointerEx(file, zero, nullptr, FILE_END);
    DWORD written = 0;
    const BOOL ok = WriteFile(file, line.constData(), static_cast<DWORD>(line.size()), &written, nullptr);
    const DWORD writeError = ok ? 0 : GetLastError();
    QString why;
    if (!ok || written != static_cast<DWORD>(line.size())) {
        why = !ok ? ErrorText(writeError)
                  : QStringLiteral("the file took only %1 of the line's %2 bytes (no space left)")
                        .arg(written)
                        .arg(line.size());
        if (sized && (!SetFilePointerEx(file, before, nullptr, FILE_BEGIN) || !SetEndOfFile(file)))
            why += QStringLiteral(
                "; the part written could not be cut off again: the file ends in an "
                "incomplete line");
    }
    if (locked) {
        OVERLAPPED unlock = WritersLockRange();
        UnlockFileEx(file, 0, 1, 0, &unlock);
    }
    if (!CloseHandle(file) && why.isEmpty()) why = ErrorText(GetLastError());
    return why;
}
