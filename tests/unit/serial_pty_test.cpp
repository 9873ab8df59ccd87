// The real serial stack (QSerialPort on a pseudo-terminal) under the serial link.
#include <gtest/gtest.h>

#include "clock.h"
#include "flash_wr_rx_cont.h"
#include "pty_pair.h"
#include "qt_serial_port.h"
#include "recording_host.h"

namespace {

struct PtyController {
    explicit PtyController(int com) : pty(com) {
        controller = std::make_unique<TFlashWrRXCont>(
            &log, settings, host, std::make_unique<QtSerialPort>(), clock, DefaultKeySettings());
    }
    PtyPair pty;
    WriterSettings settings;
    SteadyClock clock;
    RecordingHost host;
    RecordingLogArea log;
    std::unique_ptr<TFlashWrRXCont> controller;
};

TEST(SerialPty, OpensAPtyWithoutModemLinesAndExchangesBytes) {
    PtyController p(7);
    ASSERT_TRUE(p.pty.ok());
    ASSERT_EQ(p.controller->OpenPort(7), 1);
    EXPECT_TRUE(p.host.messages.empty());
    const uint8_t frame[] = {0x02, 0x00, 0x4F, 0x02, 0x90, 0x00, 0x03, 0xE6, 0x0D};
    EXPECT_EQ(p.controller->SendBytes(frame, true), 9);
    EXPECT_EQ(p.pty.Read(9, 2000), QByteArray(reinterpret_cast<const char*>(frame), 9));
    p.pty.Write(QByteArray("\x02\x00\x30\x05", 4));
    EXPECT_EQ(p.controller->WaitForBytes(2000, 4), 1);
    EXPECT_EQ(p.controller->RxPeek(2), 0x30);
}

TEST(SerialPty, ReopenClosesFirstAndDropsUnreadBytes) {
    PtyController p(8);
    ASSERT_EQ(p.controller->OpenPort(8), 1);
    p.pty.Write(QByteArray("abc"));
    ASSERT_EQ(p.controller->WaitForBytes(2000, 3), 1);
    ASSERT_EQ(p.controller->OpenPort(8), 1);
    EXPECT_EQ(p.controller->RxAvailable(), 0u);
    EXPECT_EQ(p.controller->Ring().WritePos(), 0u);
    p.controller->ClosePort();
    p.controller->ClosePort();  // closing a closed port is harmless
    EXPECT_FALSE(p.controller->PortIsOpen());
}

TEST(SerialPty, MissingDeviceShowsTheOpenFailure) {
    PtyController p(9);
    EXPECT_EQ(p.controller->OpenPort(200), 0);  // COM200: no link, no fixed device
    ASSERT_EQ(p.host.messages.size(), 1u);
    EXPECT_TRUE(p.host.messages[0].first.startsWith(QStringLiteral("COM200がオープン出来ません!!")));
}

TEST(SerialPty, AVanishedDeviceClosesThePortAndWaitsTimeOut) {
    PtyController p(11);
    ASSERT_EQ(p.controller->OpenPort(11), 1);
    p.controller->DebugDisplay = true;
    p.pty.CloseMaster();
    EXPECT_EQ(p.controller->WaitForBytes(300, 1), 0);
    EXPECT_FALSE(p.controller->PortIsOpen());
    EXPECT_FALSE(p.log.lines.isEmpty());  // the port's error text was logged
}

}  // namespace
