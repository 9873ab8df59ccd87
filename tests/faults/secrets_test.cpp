// The module's unlock codes never reach an output: updates (both ID codes sent), the diagnostic ID check and
// program-mode switches with every debug, transmit and receive log on. A malformed key setting stops the
// start with a message that names the setting.
#include <gtest/gtest.h>

#include "tests/faults/secrets_keys.h"
#include "tests/support/secret_scan.h"
#include "tests/support/sim_update_rig.h"
#include "writer/boot/boot_menu.h"

namespace {

TEST(Secrets, NoCodeInTheControllerLogWithEveryLogOn) {
    const KeySettings keys = TestKeys();
    vk6sim::SimConfig config;
    config.programModeCode = kTestProgramModeCode;
    // Only the alternate code unlocks: the primary goes out first, so both are sent.
    config.idCode = vk6sim::ParseIdCode(kTestAlternateIdCode);
    SimUpdateRig rig(config);
    rig.controller = std::make_unique<TFlashWrRXCont>(&rig.log, rig.settings, rig.host,
                                                      std::make_unique<QtSerialPort>(), rig.clock, keys);
    rig.controller->ImageLoadEmbedded(rig.image);
    rig.controller->Log().SetDebugDisplay(true);
    rig.controller->Log().SetTransmitLog(true);
    rig.controller->Log().SetReceiveLog(true);

    const UpdateOutcome outcome = rig.Update();
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(rig.Count("IdCodeCheck"), 2u) << "both ID codes went over the wire";

    // A program-mode switch, then the diagnostic menu's command check and ID check in the boot program.
    const MainLogFn menuLog = [&](const QString& text, bool force) {
        AppendLogLine(&rig.log, rig.controller->Log().DebugDisplay(), text, force);
    };
    rig.controller->Link().Port().SetBaudRate(19200);
    ASSERT_EQ(rig.controller->OpenPort(kSimCom), 1);
    EXPECT_EQ(rig.controller->SetProgramMode(), 1);
    rig.clock.SleepMs(50);
    EXPECT_EQ(RunBootMenuItem(*rig.controller, BootMenuItem::CmdCheck, menuLog), 1);
    RunBootMenuItem(*rig.controller, BootMenuItem::IdCheck,
                    menuLog);  // the diagnostic code is not the chip's
    EXPECT_EQ(rig.Count("IdCodeCheck"), 3u);
    rig.controller->ClosePort();

    QString everything = rig.log.lines.join(u'\n');
    for (const auto& [text, kind] : rig.host.messages) everything += u'\n' + text;
    everything += u'\n' + rig.ui.titles.join(u'\n') + rig.ui.stages.join(u'\n') + rig.ui.notice;
    EXPECT_GT(rig.log.lines.filter(QStringLiteral("TX: ")).size(), 0) << "the transmit log was on";
    EXPECT_EQ(LeakedSecrets(keys, everything, QStringLiteral("the controller log")), QStringList{});
    // The scan itself finds a code when one is there.
    EXPECT_FALSE(LeakedSecrets(keys,
                               QStringLiteral("TX: 4E 9B ") +
                                   HexOf(keys.programModeCode.data(), 9, QStringLiteral(" "), true),
                               QString())
                     .isEmpty());
}

TEST(Secrets, AMalformedKeySettingIsNamedNeverShown) {
    const struct {
        const char* variable;
        const char* value;
    } cases[] = {
        {kProgramModeCodeVar, "86421357X"},
        {kProgramModeCodeVar, "8642135790"},
        {kPrimaryIdCodeVar, "SHORT-SECRET"},
        {kAlternateIdCodeVar, "ALTERNATE\tSECRET"},
        {kDiagnosticIdCodeVar, "0123456789ABCDEFFEDCBA987654321G"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        const KeySettingsResult result = LoadKeySettings([&](const char* name) -> std::optional<QString> {
            if (QByteArray(name) == c.variable) return QString::fromLatin1(c.value);
            return std::nullopt;
        });
        EXPECT_FALSE(result.keys.has_value());
        EXPECT_TRUE(result.error.contains(QLatin1String(c.variable))) << result.error.toStdString();
        EXPECT_FALSE(result.error.contains(QLatin1String(c.value))) << result.error.toStdString();
    }
}

}  // namespace
