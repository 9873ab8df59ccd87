// The fault table through vk6update-cli: exit status, the JSON report's result and failure stage, the
// advice at the end of the log, a bounded run, and a module that a following run of the tool brings back.
#include <gtest/gtest.h>

#include "tests/faults/cli_runner.h"
#include "tests/faults/fault_cases.h"
#include "tests/support/sim_update_rig.h"

namespace {

constexpr int kRunBoundMs = 120000;  // hang guard only

// An update on the rig's COM link, as a script would run it.
CliRun RunUpdate(const SimUpdateRig& rig, bool rewrite, bool restoreEeprom = false) {
    QStringList args = {QStringLiteral("update"),
                        QStringLiteral("--port"),
                        QStringLiteral("COM%1").arg(kSimCom),
                        QStringLiteral("--reset-wait"),
                        QStringLiteral("20"),
                        QStringLiteral("--json"),
                        QStringLiteral("--backup-dir"),
                        rig.dir.filePath(QStringLiteral("cli-backup"))};
    if (rewrite) args << QStringLiteral("--rewrite");
    if (restoreEeprom) args << QStringLiteral("--restore-eeprom");
    return RunCli(rig.dir.path(), args, {}, kRunBoundMs);
}

// The update command the advice at the end of the log names, as words (without the program name).
QStringList AdvisedUpdate(const QString& err) {
    const QString line = err.trimmed().section(u'\n', -1);
    const qsizetype at = line.indexOf(QStringLiteral("vk6update-cli update "));
    if (at < 0) return {};
    return line.mid(at).split(u' ').mid(1);
}

class CliFaultMatrix : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CliFaultMatrix, ThroughTheCommandLineTool) {
    const FaultCase& c = GetParam();
    vk6sim::SimConfig config;
    c.configure(config);
    SimUpdateRig rig(config);
    const auto flashBefore = rig.sim->flash();

    const CliRun run = RunUpdate(rig, false, c.eepromRestore);
    ASSERT_TRUE(run.finished) << "the tool must end by itself";
    const bool ok = run.exitCode == 0;
    EXPECT_EQ(run.json.value(QStringLiteral("result")).toString(),
              ok ? QStringLiteral("OK") : QStringLiteral("NG"));
    EXPECT_EQ(run.json.value(QStringLiteral("exit_code")).toInt(-1), run.exitCode);
    if (ok) {
        EXPECT_TRUE(rig.FlashBelowCrcEndEqualsImage()) << "OK reported with the wrong flash";
    }
    // Each retry the run made, counted in the report (the scan's with the update's).
    if (c.retries != kAnyRetries) {
        EXPECT_EQ(run.json.value(QStringLiteral("retries")).toInt(-1), c.retries)
            << QJsonDocument(run.json.value(QStringLiteral("retry_causes")).toObject())
                   .toJson()
                   .toStdString();
    }
    const QString reason = run.json.value(QStringLiteral("failure_reason")).toString();
    const QString detail = run.json.value(QStringLiteral("failure_detail")).toString();
    if (c.cliRefusal) {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.cliRefusal->text))) << run.err.toStdString();
        EXPECT_EQ(reason, QLatin1String(c.cliRefusal->reason)) << detail.toStdString();
        EXPECT_EQ(rig.sim->flash(), flashBefore) << "refused before anything was written";
    } else if (c.outcome != Outcome::Either) {
        EXPECT_EQ(run.exitCode, c.outcome == Outcome::Ok ? 0 : 1) << run.err.toStdString();
        if (c.outcome == Outcome::Ng) {
            EXPECT_EQ(run.json.value(QStringLiteral("failure_stage")).toInt(-1), static_cast<int>(c.stage));
            // The tool's own advice: a command to type, never the window's check box (after a
            // verified write, the check of the restarted module).
            EXPECT_TRUE(run.err.contains(c.stage == FailureStage::RomVersion
                                             ? QStringLiteral("vk6update-cli scan --port")
                                             : QStringLiteral("vk6update-cli update --")))
                << run.err.toStdString();
            EXPECT_FALSE(run.err.contains(FailureAdvice(c.stage).last())) << run.err.toStdString();
            // The reason: its token and English text in the JSON, the text in the run's language on the
            // line after the advice.
            EXPECT_EQ(reason, QLatin1String(c.reason)) << detail.toStdString();
            EXPECT_FALSE(detail.isEmpty());
            EXPECT_TRUE(run.err.contains(QStringLiteral("\n原因: "))) << run.err.toStdString();
        } else {
            EXPECT_TRUE(run.json.value(QStringLiteral("failure_reason")).isNull());
        }
    } else {
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode;
    }

    rig.RestartSimulator(vk6sim::SimConfig{});
    const bool damaged = rig.sim->mode() == vk6sim::Mode::BootProgram;
    if (c.outcome != Outcome::Either && !c.cliRefusal) {
        EXPECT_EQ(damaged, c.damagesFirmware);
    }
    // The advised command where there is one (its re-write mode also finds an intact module), else the
    // update in re-write mode exactly when the firmware is gone.
    const QStringList advised = AdvisedUpdate(run.err);
    const CliRun again =
        advised.isEmpty() ? RunUpdate(rig, damaged) : RunCli(rig.dir.path(), advised, {}, kRunBoundMs);
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(rig.FlashBelowCrcEndEqualsImage());
    EXPECT_EQ(rig.sim->romVersion(), std::optional<std::string>(vk6sim::kSampleVersionNew));
}

INSTANTIATE_TEST_SUITE_P(EveryFault, CliFaultMatrix, ::testing::ValuesIn(FaultCases()),
                         [](const auto& info) { return FaultCaseTestName(info.param); });

}  // namespace
