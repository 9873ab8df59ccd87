// Windows opens a COM port for any user; a refusal there means another program holds it, which the
// system's own error text already says.
#include "writer/port_access_hint.h"

QString PortAccessHint(const QString&) {
    return {};
}

PortAccess CheckPortAccess(const QString&) {
    return {};
}
