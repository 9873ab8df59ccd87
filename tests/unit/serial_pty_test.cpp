// The real serial stack (QSerialPort on a pseudo-terminal) under the serial link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <vector>

#include "tests/support/pty_pair.h"
#include "tests/support/recording_host.h"
#include "writer/clock.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/port/qt_serial_port.h"

namespace {

// A controller on the real serial stack, on whatever VK6_COM_DIR names.
struct BareController {
    WriterSettings settings;
    SteadyClock clock;
    RecordingHost host;
    RecordingLogArea log;
    std::unique_ptr<TFlashWrRXCont> controller = std::make_unique<TFlashWrRXCont>(
        &log, settings, host, std::make_unique<QtSerialPort>(), clock, DefaultKeySettings());
};

struct PtyHolder {
    explicit PtyHolder(int com) : pty(com) {}
    PtyPair pty;
};

// The pty goes after the controller.
struct PtyController : PtyHolder, BareController {
    explicit PtyController(int com) : PtyHolder(com) {}
};

TEST(SerialPty, OpensAPtyWithoutModemLinesAndExchangesBytes) {
    PtyController p(7);
    ASSERT_TRUE(p.pty.ok());
    ASSERT_EQ(p.controller->OpenPort(7), 1);
    EXPECT_TRUE(p.host.messages.empty());
    const uint8_t frame[] = {0x02, 0x00, 0x4F, 0x02, 0x90, 0x00, 0x03, 0xE6, 0x0D};
    EXPECT_EQ(p.controller->Link().SendBytes(frame, true), 9);
    EXPECT_EQ(p.pty.Read(9, 2000), QByteArray(reinterpret_cast<const char*>(frame), 9));
    p.pty.Write(QByteArray("\x02\x00\x30\x05", 4));
    EXPECT_EQ(p.controller->Link().WaitForBytes(2000, 4), 1);
    EXPECT_EQ(p.controller->Link().RxPeek(2), 0x30);
}

// A pseudo-terminal has no serial settings and so no latency timer: the low-latency request at the open
// is no failure there and leaves nothing to note (a note would be a debug line at every open).
TEST(SerialPty, APtyHasNoLatencyTimerAndGetsNoOpenNote) {
    PtyPair pty(15);
    ASSERT_TRUE(pty.ok());
    QtSerialPort port;
    port.SetDevice(pty.slavePath());
    QString error;
    ASSERT_TRUE(port.Open(&error)) << error.toStdString();
    EXPECT_TRUE(port.OpenNote().isEmpty()) << port.OpenNote().toStdString();
}

TEST(SerialPty, ReopenClosesFirstAndDropsUnreadBytes) {
    PtyController p(8);
    ASSERT_EQ(p.controller->OpenPort(8), 1);
    p.pty.Write(QByteArray("abc"));
    ASSERT_EQ(p.controller->Link().WaitForBytes(2000, 3), 1);
    ASSERT_EQ(p.controller->OpenPort(8), 1);
    EXPECT_EQ(p.controller->Link().RxAvailable(), 0u);
    EXPECT_EQ(p.controller->Link().Ring().WritePos(), 0u);
    p.controller->ClosePort();
    p.controller->ClosePort();  // closing a closed port is harmless
    EXPECT_FALSE(p.controller->PortIsOpen());
}

// The device lock keeps the device open while the port is closed between exchanges: what the peer sent
// meanwhile is not read as the first reply after the reopen, as a device opened afresh holds nothing.
TEST(SerialPty, BytesThatArriveWhileThePortIsClosedAreNotReadAfterTheReopen) {
    PtyController p(10);
    ASSERT_EQ(p.controller->OpenPort(10), 1);
    p.controller->ClosePort();
    p.pty.Write(QByteArray("stale"));
    ASSERT_EQ(p.controller->OpenPort(10), 1);
    p.pty.Write(QByteArray("\x06", 1));
    ASSERT_EQ(p.controller->Link().WaitForBytes(2000, 1), 1);
    (void)p.controller->Link().WaitForBytes(50, 6);  // anything else that would come
    ASSERT_EQ(p.controller->Link().RxAvailable(), 1u);
    EXPECT_EQ(p.controller->Link().RxGetByte(), 0x06);
}

// The terminal's exclusive mode (another program's open fails, root's excepted) while the port is open,
// set by QSerialPort itself; off while it is closed, so that the port reopens under its own lock.
TEST(SerialPty, ThePortHoldsTheTerminalsExclusiveModeWhileOpen) {
    PtyController p(11);
    const auto exclusive = [&p] {
        const int fd =
            ::open(QFile::encodeName(p.pty.slavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return errno == EBUSY ? 1 : -1;  // the mode itself refused an unprivileged open
        int mode = -1;
        if (::ioctl(fd, TIOCGEXCL, &mode) != 0) mode = -1;
        ::close(fd);
        return mode;
    };
    ASSERT_EQ(p.controller->OpenPort(11), 1);
    EXPECT_EQ(exclusive(), 1);
    p.controller->ClosePort();
    EXPECT_EQ(exclusive(), 0);
    EXPECT_EQ(p.controller->OpenPort(11), 1);
    EXPECT_EQ(exclusive(), 1);
}

// COMn with no link and no device of its own is not opened at all: the failure says where it looked.
TEST(SerialPty, AComPortWithNothingBehindItSaysItDoesNotExist) {
    PtyController p(12);
    EXPECT_EQ(p.controller->OpenPort(201), 0);
    EXPECT_EQ(p.controller->LastFailure().kind, LinkFailureKind::PortOpen);
    EXPECT_EQ(p.controller->LastFailure().detail.English(),
              QStringLiteral("COM201: the port does not exist: there is no link ") +
                  QDir(p.pty.comDir()).absoluteFilePath(QStringLiteral("COM201")));
}

TEST(SerialPty, MissingDeviceShowsTheOpenFailure) {
    PtyController p(9);
    EXPECT_EQ(p.controller->OpenPort(200), 0);  // COM200: no link, no fixed device
    ASSERT_EQ(p.host.messages.size(), 1u);
    EXPECT_TRUE(p.host.messages[0].first.startsWith(QStringLiteral("COM200がオープン出来ません!!")));
}

// Two controllers of this process on one pty, the second by another name: as two --port texts for one
// device, or the window's port and a menu command's.
TEST(SerialPty, ADeviceHeldUnderAnotherNameIsNotOpenedUntilItsHolderMovesOnOrGoes) {
    auto first = std::make_unique<PtyController>(7);
    ASSERT_TRUE(first->pty.ok());
    ASSERT_TRUE(
        QFile::link(first->pty.slavePath(), QDir(first->pty.comDir()).filePath(QStringLiteral("COM12"))));
    ASSERT_EQ(first->controller->OpenPort(7), 1);
    // Kept across a close: the update closes and reopens at other speeds, nobody may slip in between.
    first->controller->ClosePort();

    BareController second;
    EXPECT_EQ(second.controller->OpenPort(12), 0);
    EXPECT_FALSE(second.controller->PortIsOpen());
    ASSERT_EQ(second.host.messages.size(), 1u);
    const QString refusal = QStringLiteral("COM12がオープン出来ません!!\n\n  COM12 (%1) はプロセス %2 (")
                                .arg(first->pty.slavePath())
                                .arg(QCoreApplication::applicationPid());
    EXPECT_TRUE(second.host.messages[0].first.startsWith(refusal))
        << second.host.messages[0].first.toStdString();

    // The holder moves to another device (here one that does not exist): the pty is free.
    EXPECT_EQ(first->controller->OpenPort(200), 0);
    ASSERT_EQ(second.controller->OpenPort(12), 1);
    const uint8_t byte[] = {0x55};
    EXPECT_EQ(second.controller->Link().SendBytes(byte, true), 1);
    EXPECT_EQ(first->pty.Read(1, 2000), QByteArray("\x55"));

    // Now the first is refused, until the second goes.
    EXPECT_EQ(first->controller->OpenPort(7), 0);
    second.controller.reset();
    EXPECT_EQ(first->controller->OpenPort(7), 1);
}

TEST(SerialPty, SilenceIsATimeoutNotALineError) {
    PtyController p(13);
    ASSERT_EQ(p.controller->OpenPort(13), 1);
    p.controller->Log().SetDebugDisplay(true);
    const qsizetype linesBefore = p.log.lines.size();
    EXPECT_EQ(p.controller->Link().WaitForBytes(60, 1), 0);  // several polling steps see nothing
    EXPECT_TRUE(p.controller->PortIsOpen());
    EXPECT_EQ(p.log.lines.size(), linesBefore) << "a quiet line logged as an error";
    p.pty.Write(QByteArray("\x06", 1));
    EXPECT_EQ(p.controller->Link().WaitForBytes(2000, 1), 1);
}

// More than the driver takes at once: what it takes goes straight to it, the rest through the port's own
// buffer as the peer reads; nothing is lost or reordered.
TEST(SerialPty, ABlockLargerThanTheDriverTakesArrivesWholeAndInOrder) {
    PtyController p(14);
    ASSERT_EQ(p.controller->OpenPort(14), 1);
    std::vector<uint8_t> block(200000);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + i / 251);
    EXPECT_EQ(p.controller->Link().SendBytes(block, true), static_cast<int>(block.size()));
    const uint8_t next[] = {0x4F};  // queued behind the block's rest
    EXPECT_EQ(p.controller->Link().SendBytes(next, false), 1);
    QByteArray got;
    for (int pass = 0; pass < 2000 && static_cast<size_t>(got.size()) < block.size() + 1; ++pass) {
        QCoreApplication::processEvents();  // the port writes its buffered rest as the driver makes room
        got += p.pty.Read(1, 5);
    }
    ASSERT_EQ(static_cast<size_t>(got.size()), block.size() + 1);
    EXPECT_EQ(got.left(static_cast<qsizetype>(block.size())),
              QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size())));
    EXPECT_EQ(static_cast<uint8_t>(got.back()), 0x4F);
    EXPECT_TRUE(p.controller->PortIsOpen());
}

TEST(SerialPty, AVanishedDeviceClosesThePortAndWaitsTimeOut) {
    PtyController p(11);
    ASSERT_EQ(p.controller->OpenPort(11), 1);
    p.controller->Log().SetDebugDisplay(true);
    p.pty.CloseMaster();
    EXPECT_EQ(p.controller->Link().WaitForBytes(300, 1), 0);
    EXPECT_FALSE(p.controller->PortIsOpen());
    EXPECT_FALSE(p.log.lines.isEmpty());  // the port's error text was logged
}

}  // namespace
