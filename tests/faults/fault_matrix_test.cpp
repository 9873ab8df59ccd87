// Every fault the simulated R/W can show, end to end through the tool's controller: the outcome (OK only
// with the image in flash below the CRC end), the failing stage and its advice, a bounded run, and a module
// that a following update brings back (in re-write mode when the firmware was damaged).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include "tests/faults/fault_cases.h"
#include "tests/support/sim_update_rig.h"
#include "writer/retry_note.h"

namespace {

// A hang guard only: the slowest case (a timeout on every page's last retry) ends well within it.
constexpr qint64 kRunBoundMs = 120000;

// OK ends with its line and a blank one; NG with the stage's advice and the line that says why.
void ExpectAdviceEndsTheLog(const QStringList& log, const FaultCase& c, const UpdateOutcome& outcome) {
    const QStringList ending =
        c.outcome == Outcome::Ok
            ? QStringList{QStringLiteral("アップデートが正常に終了しました。"), QString()}
            : FailureAdvice(c.stage) + QStringList{FailureReasonLine(outcome.failure)};
    ASSERT_GE(log.size(), ending.size());
    EXPECT_EQ(log.mid(log.size() - ending.size()), ending);
}

// One test per fault, so that CTest spreads them over the cores and one can be run alone.
class FaultMatrix : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultMatrix, ThroughTheController) {
    const FaultCase& c = GetParam();
    vk6sim::SimConfig config;
    c.configure(config);
    SimUpdateRig rig(config);
    rig.settings.main.eepromRestore = c.eepromRestore;

    QElapsedTimer timer;
    timer.start();
    const UpdateOutcome outcome = rig.Update();
    EXPECT_LT(timer.elapsed(), kRunBoundMs) << "the run must end by itself";

    EXPECT_TRUE(outcome.ran);
    const bool flashGood = rig.FlashBelowCrcEndEqualsImage();
    if (outcome.ok) {
        EXPECT_TRUE(flashGood) << "OK reported with the wrong flash";
    }
    if (c.outcome != Outcome::Either) {
        EXPECT_EQ(outcome.ok, c.outcome == Outcome::Ok) << rig.log.lines.join(u'\n').toStdString();
        EXPECT_EQ(outcome.stage, c.stage);
        EXPECT_EQ(QLatin1String(LinkFailureToken(outcome.failure.kind)), QLatin1String(c.reason))
            << outcome.failure.detail.English().toStdString();
        // Scripts and the audit trail read the detail in English, whatever the operator's language.
        EXPECT_FALSE(
            outcome.failure.detail.English().contains(QRegularExpression(QStringLiteral("[^\\x00-\\x7F]"))))
            << outcome.failure.detail.English().toStdString();
        ExpectAdviceEndsTheLog(rig.log.lines, c, outcome);
        EXPECT_EQ(rig.ui.outcome, outcome.ok ? QStringLiteral("OK") : QStringLiteral("NG"));
    }
    if (c.retries != kAnyRetries) {
        EXPECT_EQ(outcome.retries.Total(), c.retries) << RetryCauseList(outcome.retries).toStdString();
    }
    // A run that needed retries says so, whatever its outcome; a clean one says nothing of them.
    EXPECT_EQ(!rig.log.lines.filter(QStringLiteral("通信エラーのため")).isEmpty(), outcome.retries.Any());
    EXPECT_TRUE(rig.sim->stats().violations.empty()) << "nothing touched the boot program's area";

    // Power cycled without the fault: the module comes up in its boot program exactly when the run
    // left the firmware damaged, and an update (re-write mode then) restores it.
    rig.RestartSimulator(vk6sim::SimConfig{});
    const bool damaged = rig.sim->mode() == vk6sim::Mode::BootProgram;
    if (c.outcome != Outcome::Either) {
        EXPECT_EQ(damaged, c.damagesFirmware);
    }
    rig.controller->SetReWriteMode(damaged);
    rig.log.lines.clear();
    rig.settings.main.eepromRestore = false;
    const UpdateOutcome again = rig.Update();
    EXPECT_TRUE(again.ok) << rig.log.lines.join(u'\n').toStdString();
    EXPECT_TRUE(rig.FlashBelowCrcEndEqualsImage());
    EXPECT_EQ(rig.sim->romVersion(), std::optional<std::string>(vk6sim::kSampleVersionNew));
}

INSTANTIATE_TEST_SUITE_P(EveryFault, FaultMatrix, ::testing::ValuesIn(FaultCases()),
                         [](const auto& info) { return FaultCaseTestName(info.param); });

}  // namespace
