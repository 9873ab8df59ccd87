// `vk6update-cli ports` tells a port the user may not open: the group that grants it, or, when no group
// would, the device's mode and owner.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>

#include "tests/cli/cli_rig.h"

using namespace clitest;

namespace {

QJsonObject PortRow(const CliRun& run, const QString& name) {
    for (const auto& port : run.Json()[QStringLiteral("ports")].toArray())
        if (port.toObject()[QStringLiteral("port")].toString() == name) return port.toObject();
    return {};
}

}  // namespace

TEST(CliPortAccess, MarksAPortTheUserCannotOpenWithTheGroupToJoinOrItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as another user";
    CliRig rig;
    const struct {
        int com;
        mode_t mode;
        gid_t group;
        bool joinGroup;  // else: its mode and owner, for the administrator
    } cases[] = {{9, 0660, 20, true}, {10, 0600, 20, false}, {11, 0660, 0, false}};
    SimProcess& open = rig.AddSim(8);
    ASSERT_TRUE(open.Started());
    // nobody may list the links; one pty is open to everyone, the others only as each row says.
    ASSERT_EQ(::chmod(QFile::encodeName(rig.ComDir()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(open.SlavePath()).constData(), 0666), 0);
    for (const auto& c : cases) {
        SimProcess& closed = rig.AddSim(c.com);
        ASSERT_TRUE(closed.Started());
        const QByteArray slave = QFile::encodeName(closed.SlavePath());
        ASSERT_EQ(::chown(slave.constData(), static_cast<uid_t>(-1), c.group), 0);
        ASSERT_EQ(::chmod(slave.constData(), c.mode), 0);
    }

    const CliRun asNobody = rig.Start({"ports", "--json"}, {}, true)->Finish();
    EXPECT_EQ(asNobody.exitCode, 0) << asNobody.err.constData();
    EXPECT_EQ(PortRow(asNobody, QStringLiteral("COM8"))[QStringLiteral("access")], QJsonValue(true));
    const CliRun lines = rig.Start({"ports"}, {}, true)->Finish();
    for (const auto& c : cases) {
        const QString name = QStringLiteral("COM%1").arg(c.com);
        SCOPED_TRACE(name.toStdString());
        const QString group = QString::fromLocal8Bit(::getgrgid(c.group)->gr_name);
        const QString permissions =
            QStringLiteral("%1 root:%2").arg(c.mode == 0600 ? "crw-------" : "crw-rw----", group);
        const QJsonObject blocked = PortRow(asNobody, name);
        EXPECT_EQ(blocked[QStringLiteral("access")], QJsonValue(false));
        EXPECT_EQ(blocked[QStringLiteral("group")].toString(), c.joinGroup ? group : QString());
        EXPECT_EQ(blocked[QStringLiteral("permissions")].toString(), permissions);
        const QString mark = c.joinGroup
                                 ? QStringLiteral("(no access: join the group %1)").arg(group)
                                 : QStringLiteral("(no access: %1; ask the administrator)").arg(permissions);
        EXPECT_TRUE(lines.OutLines().contains(QStringLiteral("%1  %2/%1  %3").arg(name, rig.ComDir(), mark)))
            << lines.out.constData();
    }

    // The owner (root here) may open them all.
    const CliRun asOwner = rig.Run({"ports", "--json"});
    for (const auto& c : cases)
        EXPECT_EQ(PortRow(asOwner, QStringLiteral("COM%1").arg(c.com))[QStringLiteral("access")],
                  QJsonValue(true));
}
