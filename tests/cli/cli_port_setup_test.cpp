// How the tool sets up a port it opened: a low-latency request the driver refuses (a pty has no such flag)
// is a debug line, never a failure.
#include <gtest/gtest.h>

#include "tests/cli/cli_rig.h"

using namespace clitest;

TEST(CliPortSetup, ARefusedLowLatencyRequestIsOnlyADebugLine) {
    CliRig rig;
    ASSERT_TRUE(rig.AddSim(4).Started());
    const QStringList update =
        QStringList{QStringLiteral("update")} + FastUpdateArgs() + QStringList{"--port", "COM4"};

    const CliRun debug = rig.Run(update + QStringList{"--debug"});
    EXPECT_EQ(debug.exitCode, 0) << debug.err.constData();
    EXPECT_TRUE(debug.out.contains("COM4: no low latency: ")) << debug.out.constData();

    const CliRun plain = rig.Run(update);
    EXPECT_EQ(plain.exitCode, 0) << plain.err.constData();
    EXPECT_FALSE(plain.out.contains("low latency") || plain.err.contains("low latency"));
}
