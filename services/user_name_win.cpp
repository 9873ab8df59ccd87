#include <windows.h>
// lmcons.h needs windows.h first.
#include <lmcons.h>

#include "services/user_name.h"

// The account the process runs as, as the system knows it: an environment variable can be unset or say
// anything. A name the system cannot give is said so in the record rather than left blank.
QString CurrentUserName() {
    wchar_t name[UNLEN + 1];
    DWORD length = sizeof name / sizeof name[0];
    if (GetUserNameW(name, &length) && length > 0)
        return QString::fromWCharArray(name,
                                       static_cast<qsizetype>(length - 1));  // the count has the terminator
    return QStringLiteral("unknown user (GetUserNameW error %1)").arg(GetLastError());
}
