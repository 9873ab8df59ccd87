// The usual cause of a serial port that cannot be opened for want of permission, for the open-failure
// message.
#pragma once

#include <QString>

// On Linux, when the current user may not read and write `device`: a paragraph naming the group to join when
// the device's group may read and write it, else one giving the device's mode and owner and sending the user
// to the administrator. On Windows, for a port the system has: a
// paragraph saying that a port opens for one program at a time, so that "Access is denied" means another
// program has it. Empty in every other case and elsewhere.
QString PortAccessHint(const QString& device);

// Whether the current user may read and write `device`; when not, the group whose membership would give it
// (empty when no group would), and the device's mode and owner ("crw------- root:root"; empty when the system
// does not say). A device that does not exist counts as accessible: there is nothing to join.
// Windows keeps no port from a user: always accessible there.
struct PortAccess {
    bool allowed = true;
    QString group;
    QString permissions;
};
PortAccess CheckPortAccess(const QString& device);
