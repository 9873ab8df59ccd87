// The connection commands of the settings menu, the log's "clear" and the command menu's empty entries,
// against a pseudo-terminal standing in for the R/W's COM port.
#include <thread>

#include "tests/app/main_window_fixture.h"
#include "tests/support/pty_pair.h"
#include "tests/support/reader_replies.h"

namespace {

// Used both as the pseudo-terminal's number and as the port number in the settings, so the log
// lines expected below name COM7.
constexpr int kCom = 7;

// The R/W's side: waits for a command frame of the given length, then answers.
class Peer {
  public:
    // The thread starts inside the initializer list and keeps a reference to the pty, so the pty
    // must outlive the Peer.
    Peer(PtyPair& pty, size_t frameLength, QByteArray reply)
        : thread_([&pty, frameLength, reply = std::move(reply), this] {
              received_ = pty.Read(frameLength, 3000);
              // A short frame gets no reply. Join() then returns the partial bytes, so the test's
              // comparison shows what did arrive.
              if (static_cast<size_t>(received_.size()) >= frameLength) pty.Write(reply);
          }) {}
    // Destroying a joinable std::thread ends the process, so the join must also happen when a test
    // leaves early.
    ~Peer() { Join(); }
    // received_ has no lock: it may be read only after the join, which is why this is the only way
    // to get it. A second call skips the join and returns the same bytes.
    const QByteArray& Join() {
        if (thread_.joinable()) thread_.join();
        return received_;
    }

  private:
    // Must stay declared before thread_: members are built in this order, and the thread assigns
    // to it as soon as it runs.
    QByteArray received_;
    std::thread thread_;
};

}  // namespace

class ConnectionCommandsTest : public MainWindowTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        form.settings().block.portNumber = kCom;
    }
    // A failed ASSERT here returns from this helper only, and the calling test goes on. On success
    // the log holds "Open COM7 : OK", which later expectations count in.
    void OpenPort() {
        form.Open1Click();
        ASSERT_TRUE(form.controller()->PortIsOpen());
    }

    PtyPair pty{kCom};
};

TEST_F(ConnectionCommandsTest, OpenUsesLowEightBitsOfPortNumberAt19200) {
    // 256 + 7 is 0x107, whose low eight bits are 7, so both passes must open COM7. The port is not
    // closed in between.
    for (const int32_t portNumber : {kCom, 256 + kCom}) {
        SCOPED_TRACE(portNumber);
        form.MnClearClick();
        form.settings().block.portNumber = portNumber;
        // Starting from another speed shows that opening the port is what sets 19200.
        form.controller()->Link().Port().SetBaudRate(115200);
        form.action("Open1")->trigger();
        EXPECT_TRUE(form.controller()->PortIsOpen());
        EXPECT_EQ(form.controller()->Link().Port().BaudRate(), 19200);
        EXPECT_EQ(LogLines(), QStringList{"Open COM7 : OK"});
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(ConnectionCommandsTest, OpenFailureShowsOpenMessageThenLogsNg) {
    // COM200 has no device behind it.
    form.settings().block.portNumber = 200;
    form.Open1Click();
    ASSERT_EQ(messages.size(), 1u);
    // The fixed text, then the system's reason on a line of its own.
    const QString fixed = QStringLiteral(
        "COM200がオープン出来ません!!\n\n  ポート及びパラメータ設定を再確認してください。\n  ");
    EXPECT_TRUE(messages[0].text.startsWith(fixed)) << messages[0].text.toStdString();
    EXPECT_FALSE(messages[0].text.mid(fixed.size()).trimmed().isEmpty()) << "no reason given";
    EXPECT_EQ(messages[0].icon, QMessageBox::NoIcon);
    // The log was still empty when the box appeared, so the NG line follows the message.
    EXPECT_EQ(messages[0].logWhenShown, QStringList{});
    EXPECT_EQ(LogLines(), QStringList{"Open COM200 : NG"});
    EXPECT_FALSE(form.controller()->PortIsOpen());
}

TEST_F(ConnectionCommandsTest, CloseTwiceLogsBothTimesWithoutError) {
    OpenPort();
    form.action("Clsoe1")->trigger();
    EXPECT_FALSE(form.controller()->PortIsOpen());
    form.action("Clsoe1")->trigger();
    EXPECT_EQ(LogLines(), (QStringList{"Open COM7 : OK", "Clse COM Port", "Clse COM Port"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ConnectionCommandsTest, RomVersionReplyIsLogged) {
    OpenPort();
    // STX 00 status length echo, nine characters, ETX sum CR
    Peer peer(pty, 9, Accepted("\x90" + QByteArray("V1.23.456")));
    // The peer has to be waiting on its own thread already, because the command blocks here until
    // it has its answer or times out.
    form.action("Rom1")->trigger();
    // The sum byte is the low byte of all bytes before it: 02+00+4F+02+90+00+03 = E6. The explicit
    // length keeps the zero bytes.
    EXPECT_EQ(peer.Join(), QByteArray("\x02\x00\x4F\x02\x90\x00\x03\xE6\x0D", 9));
    EXPECT_EQ(LogLines(), (QStringList{"Open COM7 : OK", "ROM Verision : V1.23.456"}));
}

TEST_F(ConnectionCommandsTest, RomVersionWithoutReaderLogsNoLineOfItsOwn) {
    OpenPort();
    form.settings().main.debugDisplay = true;
    form.controller()->Log().SetDebugDisplay(true);
    form.Rom1Click();  // the silent port costs the command's 1 s timeout
    EXPECT_EQ(LogLines(), (QStringList{"Open COM7 : OK", "Time Over(10)"}));
}

TEST_F(ConnectionCommandsTest, BootModeLogsResultOfProgramModeSwitch) {
    struct Case {
        char status;
        const char* line;
    };
    for (const Case& c : {Case{'0', "SetProgMode :  : OK"}, Case{'1', "SetProgMode :  : NG"}}) {
        SCOPED_TRACE(c.line);
        OpenPort();
        // Drops the line logged by OpenPort(), leaving just the command's result to compare.
        form.MnClearClick();
        Peer peer(pty, 17, QByteArray("\x02\x00", 2) + c.status + QByteArray("\x00\x03\x0D", 3));
        form.action("Boot1")->trigger();
        EXPECT_EQ(peer.Join().size(), 17);
        EXPECT_EQ(LogLines(), QStringList{QString::fromLatin1(c.line)});
        EXPECT_EQ(form.controller()->Link().Port().BaudRate(), 19200);
    }
}

TEST_F(ConnectionCommandsTest, CommandMenuEntriesWithoutActionChangeNothing) {
    OpenPort();
    // Every log switch on: anything sent or received would leave a line.
    form.settings().main.debugDisplay = true;
    form.controller()->Log().SetDebugDisplay(true);
    form.controller()->Log().SetTransmitLog(true);
    form.controller()->Log().SetReceiveLog(true);
    // Copies taken after the switches are set, so any later difference comes from a menu entry.
    const WriterSettings settings = form.settings();
    const SerialTargetBlock block = form.controller()->Block();
    const QStringList log = LogLines();

    for (const char* name :
         {"MnReadSts", "MnVer1", "MnErase", "MnClrSts", "MnSetProgMode", "MnSetReStart", "MnCRC1"}) {
        SCOPED_TRACE(name);
        form.action(QString::fromLatin1(name))->trigger();
        EXPECT_EQ(LogLines(), log);
        EXPECT_EQ(form.settings().block, settings.block);
        EXPECT_EQ(form.settings().main, settings.main);
        EXPECT_EQ(form.controller()->Block(), block);
        EXPECT_TRUE(form.controller()->PortIsOpen());
        EXPECT_TRUE(messages.empty());
    }
}
