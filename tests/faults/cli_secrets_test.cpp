// The codes never reach vk6update-cli's text or JSON output, with debug, transmit and receive logs on;
// a malformed key setting stops the tool before it touches the port, naming the setting only.
#include <gtest/gtest.h>

#include "tests/faults/cli_runner.h"
#include "tests/faults/secrets_keys.h"
#include "tests/support/secret_scan.h"
#include "tests/support/sim_update_rig.h"

namespace {

// RunCli lays these over the clean child environment, so the codes reach the tool without
// appearing among its arguments.
QProcessEnvironment TestKeyEnvironment() {
    QProcessEnvironment env;
    env.insert(QString::fromLatin1(kProgramModeCodeVar), QString::fromLatin1(kTestProgramModeCode));
    env.insert(QString::fromLatin1(kPrimaryIdCodeVar), QString::fromLatin1(kTestPrimaryIdCode));
    env.insert(QString::fromLatin1(kAlternateIdCodeVar), QString::fromLatin1(kTestAlternateIdCode));
    env.insert(QString::fromLatin1(kDiagnosticIdCodeVar), QString::fromLatin1(kTestDiagnosticIdCode));
    return env;
}

// Uses the same test codes as TestKeyEnvironment, so one run sends the refused primary ID code as
// well as the alternate one that fits, and both can be looked for in its output.
vk6sim::SimConfig ProtectedModule() {
    vk6sim::SimConfig config;
    config.programModeCode = kTestProgramModeCode;
    config.idCode = vk6sim::ParseIdCode(kTestAlternateIdCode);  // the primary code goes out first and fails
    return config;
}

// All four runs share one rig, so each starts from the module state the run before it left.
TEST(Secrets, NoCodeInTheCommandLineToolsTextOrJson) {
    const KeySettings keys = TestKeys();
    SimUpdateRig rig(ProtectedModule());
    const QString port = QStringLiteral("COM%1").arg(kSimCom);
    const QStringList logsOn = {QStringLiteral("--port"),       port,
                                QStringLiteral("--reset-wait"), QStringLiteral("20"),
                                QStringLiteral("--debug"),      QStringLiteral("--tx-log"),
                                QStringLiteral("--rx-log")};
    const QStringList update = QStringList{QStringLiteral("update"), QStringLiteral("--backup-dir"),
                                           rig.dir.filePath(QStringLiteral("backup"))} +
                               logsOn;
    // A program-mode switch, the inquiry sequence and the diagnostic ID check.
    const QStringList boot = QStringList{QStringLiteral("boot"), QStringLiteral("check"),
                                         QStringLiteral("id-check"), QStringLiteral("--enter-boot")} +
                             logsOn;
    // The order matters: both updates come first, while the module still runs its firmware. The
    // first boot run can follow them directly, but the second needs a power cycle to have a
    // program-mode switch to make again.
    const struct {
        const char* name;
        QStringList args;
        bool powerCycleFirst;  // the boot run leaves the module in its boot program
    } runs[] = {
        {"update, text", update, false},
        {"update, JSON", update + QStringList{QStringLiteral("--json")}, false},
        {"boot items, text", boot, false},
        {"boot items, JSON", boot + QStringList{QStringLiteral("--json")}, true},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.name);
        // The restart takes a new configuration, so the codes must be passed again or the module
        // would come back without them.
        if (r.powerCycleFirst) rig.RestartSimulator(ProtectedModule());
        // Earlier runs have already sent ID checks on this rig, so only an increase proves that
        // this run sent one.
        const size_t idChecksBefore = rig.Count("IdCodeCheck");
        const CliRun run = RunCli(rig.dir.path(), r.args, TestKeyEnvironment());
        ASSERT_TRUE(run.finished);
        // Without this and the transmit log check below, a run that never handled a code would
        // pass the leak search for nothing.
        EXPECT_GT(rig.Count("IdCodeCheck"), idChecksBefore) << "an ID code went over the wire";
        // With --json the log moves to stderr and stdout holds the object, so both are searched.
        // The line break keeps the end of one from joining the start of the other.
        const QString output = run.out + u'\n' + run.err;
        EXPECT_TRUE(output.contains(QStringLiteral("TX: "))) << "the transmit log was on\n"
                                                             << output.toStdString();
        EXPECT_EQ(LeakedSecrets(keys, output, QString::fromLatin1(r.name)), QStringList{});
    }
    // Checked after the boot runs, so they must also have left the updated image in place.
    EXPECT_TRUE(rig.FlashBelowCrcEndEqualsImage());
}

TEST(Secrets, AMalformedKeySettingStopsTheCommandLineToolBeforeThePort) {
    SimUpdateRig rig;
    // The values are malformed in different ways: the second has 12 characters and the third 25,
    // while the last has 32 and only its final G is not a hexadecimal digit.
    const struct {
        const char* variable;
        const char* value;
    } cases[] = {
        {kProgramModeCodeVar, "86421357X"},
        {kPrimaryIdCodeVar, "SHORT-SECRET"},
        {kAlternateIdCodeVar, "ALTERNATE-SECRET-TOO-LONG"},
        {kDiagnosticIdCodeVar, "0123456789ABCDEFFEDCBA987654321G"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        // A new environment for each case leaves one bad setting at a time, so the message can be
        // tied to it.
        QProcessEnvironment env;
        env.insert(QString::fromLatin1(c.variable), QString::fromLatin1(c.value));
        const CliRun run = RunCli(
            rig.dir.path(),
            {QStringLiteral("update"), QStringLiteral("--port"), QStringLiteral("COM%1").arg(kSimCom)}, env);
        ASSERT_TRUE(run.finished);
        // Status 2 sets a bad setting apart from a failed or refused update, which ends with 1.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.variable))) << run.err.toStdString();
        EXPECT_FALSE((run.out + run.err).contains(QLatin1String(c.value)));
    }
    // One check after the loop covers all four runs, since they share this rig and its frame log.
    EXPECT_TRUE(rig.sim->frameLog().empty()) << "nothing was sent";
}

}  // namespace
