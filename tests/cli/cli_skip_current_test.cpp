// --skip-if-current: a module that already holds the image is only restarted; any other is updated as usual.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "tests/cli/cli_rig.h"

using namespace clitest;

namespace {

constexpr int kCom = 6;

int Commands(const QJsonObject& report, const char* name) {
    return report[QStringLiteral("commands")].toObject()[QLatin1String(name)].toInt();
}

QStringList Steps(const QJsonObject& json) {
    QStringList names;
    for (const auto& step : json[QStringLiteral("steps")].toArray())
        names.append(step.toObject()[QStringLiteral("step")].toString());
    return names;
}

}  // namespace

TEST(CliSkipIfCurrent, AnUpToDateModuleGetsNoEraseOrProgramFrame) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(kCom);
    ASSERT_TRUE(sim.Started());
    const QStringList args = QStringList{QStringLiteral("update")} + FastUpdateArgs() +
                             QStringList{"--port", "COM6", "--skip-if-current", "--json"};

    // The module holds the older sample: its checksum differs, so the run updates it as usual.
    const CliRun first = rig.Run(args);
    ASSERT_EQ(first.exitCode, 0) << first.err.constData();
    EXPECT_EQ(first.Json()[QStringLiteral("skipped")], QJsonValue(false));
    EXPECT_TRUE(Steps(first.Json()).contains(QStringLiteral("write")));
    const QJsonObject written = sim.PowerCycle();
    EXPECT_GT(Commands(written, "Program256Bytes"), 0);
    const QByteArray flash = sim.Flash();

    // Now it is current: restarted and its version read, nothing erased or written.
    const CliRun second = rig.Run(args);
    ASSERT_EQ(second.exitCode, 0) << second.err.constData();
    const QJsonObject json = second.Json();
    EXPECT_EQ(json[QStringLiteral("result")].toString(), QStringLiteral("OK"));
    EXPECT_EQ(json[QStringLiteral("skipped")], QJsonValue(true));
    EXPECT_EQ(json[QStringLiteral("rom_version_after")], first.Json()[QStringLiteral("rom_version_after")]);
    const QStringList steps = Steps(json);
    EXPECT_TRUE(steps.contains(QStringLiteral("current-check")));
    for (const char* step : {"erase", "write", "verify"})
        EXPECT_FALSE(steps.contains(QLatin1String(step))) << step;
    EXPECT_TRUE(second.err.contains("ファームウェアは最新です")) << second.err.constData();

    const QJsonObject report = sim.Stop();
    for (const char* frame : {"ErasureSelection", "BlockErasure", "BlockErasureByAddress",
                              "UserAreaProgrammingSelection", "Program256Bytes"})
        EXPECT_EQ(Commands(report, frame), 0) << frame;
    EXPECT_EQ(Commands(report, "Checksum"), 1);
    EXPECT_EQ(Commands(report, "Restart"), 1);
    EXPECT_EQ(sim.Flash(), flash);
}

TEST(CliSkipIfCurrent, OnlyForUpdate) {
    CliRig rig;
    const CliRun run = rig.Run({"scan", "--skip-if-current"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("--skip-if-current: only for update")) << run.err.constData();
}
