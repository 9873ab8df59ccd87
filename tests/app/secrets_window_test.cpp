// The module's codes never reach the window: an update of an ID-protected module (both ID codes go out),
// a program-mode switch from the settings menu and the diagnostic ID check, with the debug display and
// both dumps on; the log and every message box are searched for the codes as text and as hex.
#include <QtTest/QTest>

#include "tests/app/sim_window_fixture.h"
#include "tests/support/secret_scan.h"

namespace {

TEST_F(SimWindowTest, NoCodeInTheWindowLogWithEveryLogOn) {
    const KeySettings keys = DefaultKeySettings();  // the window's codes
    vk6sim::SimConfig config;
    config.idCode = keys.alternateIdCode;  // the primary code is refused first
    StartSimulator(config);
    WriterSettings& settings = form.settings();
    settings.main.debugDisplay = settings.main.transmitLog = settings.main.receiveLog = true;
    form.controller()->Log().SetSwitches({true, true, true});
    ShowAndConnect();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    QStringList seen;
    const auto collect = [&] {
        seen += LogLines();
        form.MnClearClick();
    };
    form.TB_Write->click();
    collect();
    form.action(QStringLiteral("Open1"))->trigger();
    form.action(QStringLiteral("Boot1"))->trigger();
    collect();
    form.action(QStringLiteral("MnCmdCheck"))->trigger();
    form.action(QStringLiteral("MnIDCheck"))->trigger();
    collect();

    size_t idChecks = 0;
    for (const auto& frame : sim->frameLog()) idChecks += frame.name == "IdCodeCheck";
    EXPECT_EQ(idChecks, 3u) << "primary, alternate and diagnostic code went over the wire";
    EXPECT_FALSE(seen.filter(QStringLiteral("TX: ")).isEmpty()) << "the transmit dump was on";
    QString everything = seen.join(u'\n');
    for (const ShownMessage& message : messages) everything += u'\n' + message.text;
    EXPECT_EQ(LeakedSecrets(keys, everything, QStringLiteral("the window")), QStringList{});
}

}  // namespace
