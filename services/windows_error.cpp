#include "services/windows_error.h"

#include <windows.h>

QString WindowsErrorText(unsigned long error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    QString message = length > 0 ? QString::fromWCharArray(text, static_cast<qsizetype>(length)).trimmed()
                                 : QStringLiteral("system error %1").arg(error);
    // FormatMessageW allocated the buffer, so it is freed here, once the text has been copied;
    // after a failure the pointer is null, which LocalFree accepts.
    LocalFree(text);
    // Works because trimmed() has already taken off the line break that system messages end with.
    if (message.endsWith(QLatin1Char('.'))) message.chop(1);
    return message;
}
