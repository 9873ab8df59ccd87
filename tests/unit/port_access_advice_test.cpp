// The advice for a device the user may not open: a group is named only when joining it gives read and write.
#include "writer/port/port_access_advice.h"

#include <gtest/gtest.h>

namespace {

using Kind = PortAccessAdvice::Kind;

// This is the character-device type of a POSIX st_mode, in octal; or-ed with 0660 it gives the
// leading c of "crw-rw----".
constexpr uint32_t kCharDevice = 0020000;
constexpr uint32_t kRoot = 0;
constexpr uint32_t kTty = 5;
constexpr uint32_t kDialout = 20;
constexpr uint32_t kUsers = 100;

// JoinGroup needs four things at once: both group bits set, a group number other than 0, a group
// name other than root, and a user who is not in the group yet. With 0620 the group part is 2
// (write) and with 0640 it is 4 (read), so neither gives the 6 that would make joining worthwhile.
TEST(PortAccessAdvice, NamesAGroupOnlyWhenJoiningItGivesReadAndWrite) {
    const struct {
        const char* what;
        uint32_t mode;
        // Number and name are given separately because either one rules the group out: 0 does, and
        // so does 4242 when its name is root.
        uint32_t groupId;
        const char* owner;
        const char* group;
        // The groups the user already has. An empty list still leads to JoinGroup, as the
        // regular-file case shows.
        std::vector<uint32_t> userGroups;
        Kind kind;
        // Empty whenever the kind is AskAdministrator, so no group name can be shown next to that
        // advice.
        const char* groupToJoin;
        // Filled for both kinds of advice. Owner and group are printed as they were handed in, so
        // numbers standing in for unknown names pass through as "1000:1234".
        const char* permissions;
    } cases[] = {
        {"the usual serial adapter",
         kCharDevice | 0660,
         kDialout,
         "root",
         "dialout",
         {kUsers},
         Kind::JoinGroup,
         "dialout",
         "crw-rw---- root:dialout"},
        {"the group may read and write, others may read",
         kCharDevice | 0664,
         kDialout,
         "root",
         "dialout",
         {kUsers},
         Kind::JoinGroup,
         "dialout",
         "crw-rw-r-- root:dialout"},
        {"owner only, root's group",
         kCharDevice | 0600,
         kRoot,
         "root",
         "root",
         {kUsers},
         Kind::AskAdministrator,
         "",
         "crw------- root:root"},
        {"owner only, another group",
         kCharDevice | 0600,
         kDialout,
         "root",
         "dialout",
         {kUsers},
         Kind::AskAdministrator,
         "",
         "crw------- root:dialout"},
        {"the group may write but not read (a terminal's tty)",
         kCharDevice | 0620,
         kTty,
         "alice",
         "tty",
         {kUsers},
         Kind::AskAdministrator,
         "",
         "crw--w---- alice:tty"},
        {"the group may read but not write",
         kCharDevice | 0640,
         kDialout,
         "root",
         "dialout",
         {kUsers},
         Kind::AskAdministrator,
         "",
         "crw-r----- root:dialout"},
        {"root's group may read and write",
         kCharDevice | 0660,
         kRoot,
         "root",
         "root",
         {kUsers},
         Kind::AskAdministrator,
         "",
         "crw-rw---- root:root"},
        {"a group named root under another number",
         kCharDevice | 0660,
         4242,
         "root",
         "root",
         {kUsers},
         Kind::AskAdministrator,
         "",
         "crw-rw---- root:root"},
        {"the user is in the group already: something else keeps them out",
         kCharDevice | 0660,
         kDialout,
         "root",
         "dialout",
         {kUsers, kDialout},
         Kind::AskAdministrator,
         "",
         "crw-rw---- root:dialout"},
        {"names the system does not know are numbers",
         kCharDevice | 0660,
         1234,
         "1000",
         "1234",
         {kUsers},
         Kind::JoinGroup,
         "1234",
         "crw-rw---- 1000:1234"},
        {"not a device: a regular file",
         0100660,
         kDialout,
         "root",
         "dialout",
         {},
         Kind::JoinGroup,
         "dialout",
         "-rw-rw---- root:dialout"},
    };
    for (const auto& c : cases) {
        const PortAccessAdvice advice = AdviseOnDeniedDevice(
            {c.mode, c.groupId, QString::fromLatin1(c.owner), QString::fromLatin1(c.group)}, c.userGroups);
        // The checks do not stop the loop: a failing row is reported with its description and the
        // rows after it still run.
        EXPECT_EQ(advice.kind, c.kind) << c.what;
        EXPECT_EQ(advice.group, QLatin1String(c.groupToJoin)) << c.what;
        EXPECT_EQ(advice.permissions, QLatin1String(c.permissions)) << c.what;
    }
}

// The first letter comes from the file type bits, the rest from nine permission bits and three
// special ones. A special bit replaces the x of its triple: 04755 has owner execute, so it shows a
// small s, while 02644 has no group execute, so it shows a capital S. In 01777 the sticky bit
// turns the last x into t.
TEST(PortAccessAdvice, ModeTextAsLsShowsIt) {
    const struct {
        uint32_t mode;
        const char* text;
    } cases[] = {
        {kCharDevice | 0600, "crw-------"},
        {kCharDevice | 0666, "crw-rw-rw-"},
        {0060660, "brw-rw----"},
        {0040755, "drwxr-xr-x"},
        {0100644, "-rw-r--r--"},
        {0104755, "-rwsr-xr-x"},
        {0102644, "-rw-r-Sr--"},
        {0041777, "drwxrwxrwt"},
        {0120777, "lrwxrwxrwx"},
    };
    for (const auto& c : cases) EXPECT_EQ(ModeText(c.mode), QLatin1String(c.text)) << c.text;
}

}  // namespace
