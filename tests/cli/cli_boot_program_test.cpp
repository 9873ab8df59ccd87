// A module whose update was cut in its write stage, after a power cycle: it answers only in its boot
// program. update and scan say so (and where), the probe leaves the module as it was, and the re-write
// command they print brings it back.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "tests/cli/cli_rig.h"

using namespace clitest;

namespace {

constexpr int kCom = 5;

struct HintCase {
    friend void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    const char* command;  // update or scan
    bool byPath;          // --port names the simulator's device instead of COM5
};

class CliBootProgramHint : public ::testing::TestWithParam<HintCase> {};

TEST_P(CliBootProgramHint, NamesThePortAndTheRewriteCommandThatWorks) {
    const HintCase& c = GetParam();
    CliRig rig;
    SimProcess& sim = rig.AddSim(kCom, {QStringLiteral("--nak-page"), QStringLiteral("5")});
    ASSERT_TRUE(sim.Started());
    const QString com = QStringLiteral("COM%1").arg(kCom);
    const CliRun cut = rig.Run(QStringList{"update", "--port", com} + FastUpdateArgs());
    ASSERT_EQ(cut.exitCode, 1) << cut.err.toStdString();
    sim.PowerCycle();
    ASSERT_TRUE(sim.Started());
    const QByteArray flashBefore = sim.Flash();

    const QString port = c.byPath ? sim.SlavePath() : com;
    const CliRun run =
        rig.Run(QStringList{QLatin1String(c.command), "--port", port, "--json"} + FastUpdateArgs());
    EXPECT_EQ(run.exitCode, 1);
    const QJsonObject json = run.Json();
    EXPECT_EQ(json[QStringLiteral("boot_program_ports")].toArray(), QJsonArray{port});
    const QString expectedCommand =
        QStringLiteral("vk6update-cli update --rewrite --port %1 ").arg(port) + FastUpdateArgs().join(u' ');
    const QStringList err = run.ErrLines();
    const qsizetype at = err.indexOf(
        QStringLiteral("The module on %1 answers only in its boot program: its firmware is incomplete.")
            .arg(port));
    ASSERT_GE(at, 0) << run.err.toStdString();
    ASSERT_LT(at + 1, err.size());
    EXPECT_EQ(err[at + 1], QStringLiteral("To write it again, run: ") + expectedCommand);
    EXPECT_FALSE(run.err.contains("COM100")) << "a number invented for the path shows";
    EXPECT_EQ(sim.Flash(), flashBefore) << "the probe changed the module";

    // The command as printed, with no power cycle in between.
    const QStringList words = expectedCommand.split(u' ').mid(1);
    const CliRun rewrite = rig.Run(words + QStringList{QStringLiteral("--json")});
    EXPECT_EQ(rewrite.exitCode, 0) << rewrite.err.toStdString();
    EXPECT_EQ(rewrite.Json()[QStringLiteral("port")].toString(), port);
    const QJsonObject report = sim.Stop();
    EXPECT_EQ(report[QStringLiteral("rom_version")].toString(), QStringLiteral("V1.02.000"));
    EXPECT_EQ(report[QStringLiteral("violation_count")].toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, CliBootProgramHint,
                         ::testing::Values(HintCase{"Update", "update", false},
                                           HintCase{"Scan", "scan", false},
                                           HintCase{"UpdateByDevicePath", "update", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A module that answers nothing is no boot program, and a port with nothing behind it stays quiet: the
// probe adds no message of its own.
TEST(CliBootProgram, NoHintWhereNothingAnswers) {
    CliRig rig;
    SimProcess& silent = rig.AddSim(kCom, {QStringLiteral("--silent")});
    ASSERT_TRUE(silent.Started());
    const CliRun run = rig.Run({"scan", "--port", "COM5", "--port", "COM150", "--json"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.Json()[QStringLiteral("boot_program_ports")].toArray(), QJsonArray());
    EXPECT_FALSE(run.err.contains("boot program")) << run.err.toStdString();
    // A scan of several ports says it as it meets it and once more in the summary at its end (nothing was
    // found); never once per speed.
    EXPECT_EQ(run.err.count("COM150がオープン出来ません!!"), 2) << run.err.constData();
}

}  // namespace
