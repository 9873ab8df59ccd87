// --bitrate auto: the fastest rate the boot program takes, a refused rate followed by the next, and a rate
// taken but not carried by the link ending the run before anything is erased.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "cli/options.h"
#include "tests/cli/cli_rig.h"

using namespace clitest;

namespace {

// The tests write this port out as "COM7" in their arguments and in the advice they expect, so a
// new number here means changing those strings too.
constexpr int kCom = 7;

}  // namespace

// Runs one whole update per row against a fresh simulator and compares the tool's account with the
// module's. The frame count shows how far down the list the tool went: with a cap of 500000 the
// module refuses 1000000 and takes 500000, which makes 2 frames; with a cap of 200000 the fourth
// selection, 115200, is the first that fits.
TEST(CliBitRateAuto, SettlesOnTheFastestRateTheModuleAndTheLinkCarry) {
    // The garbling row needs its own list. The simulator would take 1000000 and then garble it,
    // and a rate taken but not carried ends the run, so the list has to start at a rate the link
    // carries.
    const struct {
        const char* name;
        QStringList simArgs;
        QStringList toolArgs;
        int bitRate;
        int rateFrames;  // new bit-rate selections the module saw
    } cases[] = {
        {"every rate", {}, {}, 1000000, 1},
        {"module capped at 500000", {"--max-bit-rate", "500000"}, {}, 500000, 2},
        {"module capped at 200000", {"--max-bit-rate", "200000"}, {}, 115200, 4},
        {"link garbles above 250000, list from 250000",
         {"--garble-above", "250000"},
         {"--bitrate-list", "250000,115200"},
         250000,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CliRig rig;
        SimProcess& sim = rig.AddSim(kCom, c.simArgs);
        ASSERT_TRUE(sim.Started());
        const CliRun run = rig.Run(QStringList{"update", "--port", "COM7", "--bitrate", "auto", "--json"} +
                                   FastUpdateArgs() + c.toolArgs);
        // A fatal check in this loop leaves the whole test, so the rows after a failed one are not
        // run.
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_EQ(run.Json()[QStringLiteral("bit_rate")].toInt(), c.bitRate);
        EXPECT_TRUE(run.err.contains(QStringLiteral("ビットレート: %1 bit/s").arg(c.bitRate).toUtf8()))
            << run.err.constData();
        const QJsonObject report = sim.Stop();
        EXPECT_EQ(Commands(report, "NewBitRateSelection"), c.rateFrames);
        // Proves that the run went on to write pages at the new rate and did not stop once the
        // rate was agreed.
        EXPECT_GT(Commands(report, "Program256Bytes"), 0);
    }
}

// No cap is set, so the module accepts 1000000, the first rate offered, and only the link fails.
// The tool has to tell this apart from a refusal, after which it would try the next rate.
TEST(CliBitRateAuto, ARateTakenButNotCarriedEndsTheRunBeforeAnyErase) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(kCom, {"--garble-above", "250000"});
    ASSERT_TRUE(sim.Started());
    const CliRun run =
        rig.Run(QStringList{"update", "--port", "COM7", "--bitrate", "auto", "--json"} + FastUpdateArgs());
    EXPECT_EQ(run.exitCode, 1);
    const QJsonObject json = run.Json();
    EXPECT_EQ(json[QStringLiteral("result")].toString(), QStringLiteral("NG"));
    EXPECT_EQ(json[QStringLiteral("failed_step")].toString(), QStringLiteral("boot-setup"));
    // The module is left in its boot program, which is why the detail below has to mention a power
    // cycle.
    EXPECT_EQ(json[QStringLiteral("module_state")].toString(), QStringLiteral("boot-program"));
    const QString detail = json[QStringLiteral("failure_detail")].toString();
    EXPECT_TRUE(detail.contains(QStringLiteral("1000000"))) << detail.toStdString();
    EXPECT_TRUE(detail.contains(QStringLiteral("power-cycle"))) << detail.toStdString();
    // The advice goes one step down from the rate that failed, 1000000 to 500000. Only the wording
    // is checked here: this simulator garbles everything above 250000.
    EXPECT_TRUE(detail.contains(QStringLiteral("fixed 500000 bit/s"))) << detail.toStdString();
    EXPECT_TRUE(run.err.contains("ビットレートを 500000 bit/s に固定して")) << run.err.constData();
    // The command the advice offers names that rate, not auto again.
    EXPECT_TRUE(run.err.contains("vk6update-cli update --port COM7 --reset-wait 50 --bitrate 500000\n"))
        << run.err.constData();

    const QJsonObject report = sim.Stop();
    EXPECT_EQ(Commands(report, "NewBitRateSelection"), 1);  // no second rate after one was taken
    EXPECT_EQ(EraseAndProgramFrames(report), 0);
}

// A list of one rate has none slower to name: the advice names the next usual rate below it, never the
// command that would only fail the same way again.
TEST(CliBitRateAuto, ARateNotCarriedFromAListOfOneNamesAUsualSlowerRate) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(kCom, {"--garble-above", "250000"});
    ASSERT_TRUE(sim.Started());
    const CliRun run = rig.Run(
        QStringList{"update", "--port", "COM7", "--bitrate", "auto", "--bitrate-list", "1000000", "--json"} +
        FastUpdateArgs());
    EXPECT_EQ(run.exitCode, 1);
    const QString detail = run.Json()[QStringLiteral("failure_detail")].toString();
    EXPECT_TRUE(detail.contains(QStringLiteral("fixed 500000 bit/s"))) << detail.toStdString();
    EXPECT_TRUE(run.err.contains("ビットレートを 500000 bit/s に固定して")) << run.err.constData();
    // The closing newline makes the rate the last word of the printed command, so a list option
    // after it would break the match.
    EXPECT_TRUE(run.err.contains("vk6update-cli update --port COM7 --reset-wait 50 --bitrate 500000\n"))
        << run.err.constData();
    EXPECT_FALSE(run.err.contains("--bitrate auto --bitrate-list 1000000")) << run.err.constData();
    EXPECT_EQ(EraseAndProgramFrames(sim.Stop()), 0);
}

// The cap lies below every rate the tool offers, so each selection is refused. The link itself
// works, and the failure must therefore be reported as the module's error response.
TEST(CliBitRateAuto, EveryRateRefusedIsAnNgThatErasesNothing) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(kCom, {"--max-bit-rate", "57600"});
    ASSERT_TRUE(sim.Started());
    const CliRun run =
        rig.Run(QStringList{"update", "--port", "COM7", "--bitrate", "auto", "--json"} + FastUpdateArgs());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.Json()[QStringLiteral("failure_reason")].toString(), QStringLiteral("error-response"));
    EXPECT_TRUE(run.Json()[QStringLiteral("bit_rate")].isNull());
    const QJsonObject report = sim.Stop();
    // One frame for each rate tried: the tool goes through the list once and does not start again.
    EXPECT_EQ(Commands(report, "NewBitRateSelection"), 4);
    EXPECT_EQ(EraseAndProgramFrames(report), 0);
}

// Calls the parser directly, with no rig and no simulator, since these command lines must fail on
// their text alone.
TEST(CliBitRateAuto, OptionsRefusedBeforeAnyPortOpens) {
    const struct {
        QStringList args;
        // A fragment looked for in the parser's message. Rows that give just the option name leave
        // the rest of the wording free.
        const char* error;
    } cases[] = {
        {{"update", "--bitrate-list", "500000"}, "--bitrate-list: only with --bitrate auto"},
        {{"update", "--bitrate", "auto", "--bitrate-list", "fast"}, "--bitrate-list"},
        {{"update", "--bitrate", "auto", "--bitrate-list", "1000000,"}, "--bitrate-list"},
        {{"update", "--bitrate", "auto", "--bitrate-list", "99999999"}, "--bitrate-list"},
        {{"update", "--bitrate", "fastest"}, "--bitrate"},
        {{"scan", "--bitrate", "auto"}, "--bitrate auto: only for update"},
    };
    // The parser's refusals: exit status 2 before main opens a port (CliUsageError shows the way there).
    for (const auto& c : cases) {
        // Each row gets the same well-formed port, which leaves the bit-rate options as the part
        // that differs between rows.
        const ParseResult parsed = ParseCommandLine(c.args + QStringList{"--port", "COM7"});
        EXPECT_FALSE(parsed.options) << c.args.join(' ').toStdString();
        EXPECT_TRUE(parsed.error.contains(QLatin1String(c.error))) << parsed.error.toStdString();
    }
}
