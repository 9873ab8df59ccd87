// `vk6update-cli ports` tells a port the user may not open, and names the group that grants it.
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

TEST(CliPortAccess, MarksAPortTheUserCannotOpenWithItsGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as another user";
    CliRig rig;
    SimProcess& open = rig.AddSim(8);
    SimProcess& closed = rig.AddSim(9);
    ASSERT_TRUE(open.Started() && closed.Started());
    // nobody may list the links; one pty is open to everyone, the other only to its owner and group.
    ASSERT_EQ(::chmod(QFile::encodeName(rig.ComDir()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(open.SlavePath()).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(closed.SlavePath()).constData(), 0660), 0);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(closed.SlavePath()).constData(), &info), 0);
    const struct group* owner = ::getgrgid(info.st_gid);
    ASSERT_NE(owner, nullptr);
    const QString group = QString::fromLocal8Bit(owner->gr_name);

    const CliRun asNobody = rig.Start({"ports", "--json"}, {}, true)->Finish();
    EXPECT_EQ(asNobody.exitCode, 0) << asNobody.err.constData();
    const QJsonObject blocked = PortRow(asNobody, QStringLiteral("COM9"));
    EXPECT_EQ(blocked[QStringLiteral("access")], QJsonValue(false));
    EXPECT_EQ(blocked[QStringLiteral("group")].toString(), group);
    EXPECT_EQ(PortRow(asNobody, QStringLiteral("COM8"))[QStringLiteral("access")], QJsonValue(true));

    const CliRun lines = rig.Start({"ports"}, {}, true)->Finish();
    EXPECT_TRUE(lines.OutLines().contains(
        QStringLiteral("COM9  %1/COM9  (no access: join the group %2)").arg(rig.ComDir(), group)))
        << lines.out.constData();

    // The owner (root here) may open both.
    const CliRun asOwner = rig.Run({"ports", "--json"});
    EXPECT_EQ(PortRow(asOwner, QStringLiteral("COM9"))[QStringLiteral("access")], QJsonValue(true));
}
