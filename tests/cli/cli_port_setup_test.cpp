// How the tool sets up a port it opened: the low-latency request is harmless where the driver has no such
// setting (a pty), and never fails a run.
#include <gtest/gtest.h>

#include "tests/cli/cli_rig.h"

using namespace clitest;

TEST(CliPortSetup, TheLowLatencyRequestLeavesAPtyRunAlone) {
    CliRig rig;
    ASSERT_TRUE(rig.AddSim(4).Started());
    const CliRun run = rig.Run(QStringList{QStringLiteral("update")} + FastUpdateArgs() +
                               QStringList{"--port", "COM4", "--debug"});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_FALSE(run.out.contains("low latency") || run.err.contains("low latency")) << run.out.constData();
}
