/*
 * Keeps one port number in the user settings, with the same 1 to 255 check on writing and on
 * reading, so an edited entry such as 300 reads as none.
 */
#include "app/last_port.h"

#include "app/user_settings.h"

namespace {
constexpr const char* kLastPortKey = "lastPort";
constexpr int kHighestPort = 255;  // a port number goes into a byte of the settings
}  // namespace

std::optional<int> RememberedPort() {
    bool ok = false;
    const int port = UserSettings().value(QString::fromLatin1(kLastPortKey)).toInt(&ok);
    // A missing or non-numeric entry leaves ok false.
    if (!ok || port < 1 || port > kHighestPort) return std::nullopt;
    return port;
}

void RememberPort(int portNumber) {
    if (portNumber < 1 || portNumber > kHighestPort) return;
    QSettings settings = UserSettings();
    settings.setValue(QString::fromLatin1(kLastPortKey), portNumber);
    settings.sync();
}
