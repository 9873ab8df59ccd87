/*
 * Renders a mode as text and decides from the same bits whether joining the device's group would
 * help. AdviseOnDeniedDevice fills in the permissions through ModeText in either case, then
 * replaces the default advice only when its three group tests agree. Nothing here asks the system:
 * the caller brings the names, ids and groups.
 */
#include "writer/port/port_access_advice.h"

#include <algorithm>

namespace {

// POSIX's numbers, spelt out: Windows' headers have no S_IRGRP and friends.
constexpr uint32_t kTypeMask = 0170000;
constexpr uint32_t kGroupReadWrite = 0060;
constexpr uint32_t kRootGroup = 0;

QChar TypeLetter(uint32_t mode) {
    switch (mode & kTypeMask) {
        case 0020000:
            return QLatin1Char('c');
        case 0060000:
            return QLatin1Char('b');
        case 0040000:
            return QLatin1Char('d');
        case 0120000:
            return QLatin1Char('l');
        case 0010000:
            return QLatin1Char('p');
        case 0140000:
            return QLatin1Char('s');
        default:
            return QLatin1Char('-');
    }
}

// One class's three letters; `special` is its set-id or sticky bit, shown in the execute place.
QString ClassLetters(uint32_t bits, bool special, QChar setLetter) {
    QString text;
    text += (bits & 4) ? QLatin1Char('r') : QLatin1Char('-');
    text += (bits & 2) ? QLatin1Char('w') : QLatin1Char('-');
    const bool execute = bits & 1;
    // The letter's case keeps the execute bit readable: for the owner, 04755 gives "rws" and 04644
    // gives "rwS".
    if (special)
        text += execute ? setLetter : setLetter.toUpper();
    else
        text += execute ? QLatin1Char('x') : QLatin1Char('-');
    return text;
}

}  // namespace

QString ModeText(uint32_t mode) {
    // Higher bits may stay after the shifts, as ClassLetters tests only the lowest three: 020660
    // gives "c", "rw-", "rw-", "---".
    return QString(TypeLetter(mode)) + ClassLetters(mode >> 6, mode & 04000, QLatin1Char('s')) +
           ClassLetters(mode >> 3, mode & 02000, QLatin1Char('s')) +
           ClassLetters(mode, mode & 01000, QLatin1Char('t'));
}

PortAccessAdvice AdviseOnDeniedDevice(const DeviceOwnership& device,
                                      const std::vector<uint32_t>& userGroups) {
    PortAccessAdvice advice;
    advice.permissions =
        ModeText(device.mode) + QLatin1Char(' ') + device.owner + QLatin1Char(':') + device.group;
    // Both bits are needed: 0640 & 0060 is 0040, so a group that may only read does not count.
    const bool groupMayUse = (device.mode & kGroupReadWrite) == kGroupReadWrite;
    const bool rootGroup = device.groupId == kRootGroup || device.group == QLatin1String("root");
    const bool member = std::find(userGroups.begin(), userGroups.end(), device.groupId) != userGroups.end();
    if (groupMayUse && !rootGroup && !member) {
        advice.kind = PortAccessAdvice::Kind::JoinGroup;
        advice.group = device.group;
    }
    return advice;
}
