#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "services/user_name.h"

// The account the process runs as, from the user database: an environment variable can be unset or say
// anything.
QString CurrentUserName() {
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(hint > 0 ? hint : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("uid %1").arg(::geteuid());
}
