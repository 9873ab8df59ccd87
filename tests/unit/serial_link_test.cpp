// The byte layer against a scripted port and the manual clock: dumps, waits and timeouts.
#include <gtest/gtest.h>

#include "tests/support/controller_fixture.h"

namespace {

TEST(SendBytes, ClosedPortClearsTheRingAndSendsNothing) {
    ScriptedController s;
    s.ShowEverything();
    s.controller->Link().Ring().Put(0x55);
    const uint8_t bytes[] = {0x02, 0x00, 0x4F};
    EXPECT_EQ(s.controller->Link().SendBytes(bytes, true), 0);
    EXPECT_EQ(s.controller->Link().RxAvailable(), 0u);
    EXPECT_TRUE(s.port->written.empty());
    EXPECT_TRUE(s.log.lines.isEmpty());
}

TEST(SendBytes, DumpsUnforcedWithSecretsMasked) {
    ScriptedController s;
    ASSERT_EQ(s.controller->OpenPort(1), 1);
    const uint8_t bytes[] = {0x02, 0x00, 0x4E, 0x0A, 0x9B, '5', '1', '7', 0x03};
    s.controller->Link().SendBytes(bytes, false, SecretSpan{5, 3});
    EXPECT_TRUE(s.log.lines.isEmpty());  // transmit log on, debug display off: nothing shown
    s.controller->Log().SetDebugDisplay(true);
    EXPECT_EQ(s.controller->Link().SendBytes(bytes, false, SecretSpan{5, 3}), 9);
    EXPECT_EQ(s.log.lines, QStringList{QStringLiteral("TX: 02 00 4E 0A 9B ** ** ** 03 ")});
    EXPECT_EQ(s.port->written.size(), 18u);  // the wire gets the real bytes
    EXPECT_EQ(s.port->written[5], '5');
}

// What the port could not set up when it opened (a driver that refused low latency) is a debug line only.
TEST(OpenPort, APortsOpenNoteIsADebugLine) {
    ScriptedController s;
    s.port->openNote = QStringLiteral("no low latency: Operation not permitted");
    ASSERT_EQ(s.controller->OpenPort(1), 1);
    EXPECT_TRUE(s.log.lines.isEmpty());  // debug display off: not shown
    s.controller->Log().SetDebugDisplay(true);
    ASSERT_EQ(s.controller->OpenPort(1), 1);
    EXPECT_EQ(s.log.lines, QStringList{QStringLiteral("COM1: no low latency: Operation not permitted")});
}

TEST(ReceiveHandler, OneDumpLinePerArrival) {
    ScriptedController s;
    s.ShowEverything();
    ASSERT_EQ(s.controller->OpenPort(1), 1);
    s.port->ArriveAt(5, QByteArray("\x02\x00", 2));
    s.port->ArriveAt(15, QByteArray("\x30", 1));
    EXPECT_EQ(s.controller->Link().WaitForBytes(1000, 3), 1);
    EXPECT_EQ(s.log.lines, (QStringList{QStringLiteral("RX: 02 00 "), QStringLiteral("RX: 30 ")}));
    EXPECT_EQ(s.controller->Link().RxPeek(2), 0x30);
}

// The dumps are made only when they show: each follows its own switch, and both, unforced lines, the
// debug display.
TEST(Dumps, EachFollowsItsOwnSwitchAndTheDebugDisplay) {
    const QString tx = QStringLiteral("TX: 4F ");
    const QString rx = QStringLiteral("RX: 30 ");
    const struct {
        bool debugDisplay, transmitLog, receiveLog;
        QStringList lines;
    } cases[] = {
        {false, true, true, {}},       // debug display off: neither shows, so neither is made
        {true, true, true, {tx, rx}},  // both on
        {true, true, false, {tx}},     // the transmit dump alone
        {true, false, true, {rx}},     // the receive dump alone
        {true, false, false, {}},      // both off
    };
    for (const auto& c : cases) {
        ScriptedController s;
        s.controller->Log().SetDebugDisplay(c.debugDisplay);
        s.controller->Log().SetTransmitLog(c.transmitLog);
        s.controller->Log().SetReceiveLog(c.receiveLog);
        ASSERT_EQ(s.controller->OpenPort(1), 1);
        const uint8_t frame[] = {0x4F};
        EXPECT_EQ(s.controller->Link().SendBytes(frame, true), 1);
        s.port->ArriveAfter(5, QByteArray("\x30", 1));
        EXPECT_EQ(s.controller->Link().WaitForBytes(1000, 1), 1);
        EXPECT_EQ(s.log.lines, c.lines) << c.debugDisplay << c.transmitLog << c.receiveLog;
    }
}

TEST(WaitForBytes, TimesOutExactlyAndSeesAReplyJustInside) {
    const struct {
        uint32_t arrival;  // 0: nothing arrives
        int expected;
        uint32_t endsAtOrAfter;
    } cases[] = {
        {900, 1, 900},  // a reply at 900 ms is in time
        {999, 1, 999},
        {0, 0, 1000},     // silence: gives up at 1000 ms, not before
        {1500, 0, 1000},  // too late
    };
    for (const auto& c : cases) {
        ScriptedController s;
        ASSERT_EQ(s.controller->OpenPort(1), 1);
        if (c.arrival != 0) s.port->ArriveAt(c.arrival, QByteArray(7, '\x30'));
        EXPECT_EQ(s.controller->Link().WaitForBytes(1000, 7), c.expected) << c.arrival;
        EXPECT_GE(s.clock.TickMs(), c.endsAtOrAfter);
        EXPECT_LT(s.clock.TickMs(), 1000u + 10u + 1u)
            << "a wait never overruns its timeout by more than a poll";
    }
}

TEST(WaitForBytes, ZeroTimeoutLooksOnce) {
    ScriptedController s;
    ASSERT_EQ(s.controller->OpenPort(1), 1);
    s.port->ArriveAt(5, QByteArray(1, 'x'));
    EXPECT_EQ(s.controller->Link().WaitForBytes(0, 1), 1);
}

TEST(TimeoutExpired, CountsAcrossTheTickCounterWrap) {
    ScriptedController s({}, 0xFFFFFFF0u);
    s.controller->Link().TimeoutStart();
    s.clock.Set(0x00000010u);
    EXPECT_EQ(s.controller->Link().TimeoutExpired(32), 1);
    EXPECT_EQ(s.controller->Link().TimeoutExpired(33), 0);
}

TEST(WaitForBytes, ATimeoutAcrossTheWrapStillEnds) {
    ScriptedController s({}, 0xFFFFFF00u);
    ASSERT_EQ(s.controller->OpenPort(1), 1);
    EXPECT_EQ(s.controller->Link().WaitForBytes(1000, 1), 0);
    EXPECT_EQ(s.clock.TickMs(), 0xFFFFFF00u + 1000u);  // wrapped, and exactly on time
}

TEST(OpenPort, FailureShowsTheExactMessageAndReturnsZero) {
    ScriptedController s;
    s.port->failOpen = true;
    EXPECT_EQ(s.controller->OpenPort(3), 0);
    ASSERT_EQ(s.host.messages.size(), 1u);
    EXPECT_EQ(
        s.host.messages[0].first,
        QStringLiteral("COM3がオープン出来ません!!\n\n  ポート及びパラメータ設定を再確認してください。\n"
                       "  No such file or directory"));
    EXPECT_EQ(s.host.messages[0].second, Host::MessageKind::Plain);
}

TEST(PortErrors, LoggedWhenDebugIsOnAndAFatalOneClosesThePort) {
    ScriptedController s;
    ASSERT_EQ(s.controller->OpenPort(1), 1);
    s.port->RaiseError(QStringLiteral("Parity error"), false);
    EXPECT_TRUE(s.log.lines.isEmpty());
    s.controller->Log().SetDebugDisplay(true);
    s.port->RaiseError(QStringLiteral("Resource error"), true);
    EXPECT_EQ(s.log.lines, QStringList{QStringLiteral("Resource error")});
    EXPECT_FALSE(s.controller->PortIsOpen());
    // The next command's wait simply runs into its timeout.
    EXPECT_EQ(s.controller->Link().WaitForBytes(100, 1), 0);
}

}  // namespace
