// What to tell a user who may not open a serial device: the group to join when membership of it would
// give read and write, else the device's mode and owner for the administrator. A pure function of the
// device's facts and the user's groups, the same on every system.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// A device as stat() and the user and group databases describe it.
struct DeviceOwnership {
    uint32_t mode = 0;  // st_mode: the file type and the permission bits, as POSIX numbers them
    uint32_t groupId = 0;
    QString owner;  // the owner's name, or its number when the system has no name for it
    QString group;  // the group's name, or its number
};

struct PortAccessAdvice {
    enum class Kind { JoinGroup, AskAdministrator };
    Kind kind = Kind::AskAdministrator;
    QString group;        // JoinGroup: the group whose members may read and write the device
    QString permissions;  // the device's mode and owner as `ls -l` shows them: "crw-rw---- root:dialout"
};

// Joining the group helps only when the group may both read and write the device, the user is not in it
// already (then something else keeps them out), and it is not root's group (no one is told to join that).
PortAccessAdvice AdviseOnDeniedDevice(const DeviceOwnership& device, const std::vector<uint32_t>& userGroups);

// The mode as `ls -l` shows it: "crw-rw----", "-rw-r--r--"; set-id and sticky bits included.
QString ModeText(uint32_t mode);
