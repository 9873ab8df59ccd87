// Finding the R/W at start: port list, port choice, scans and the readiness check, against scripted R/Ws on
// the manual clock.
#include "writer/reader/reader_scan.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/controller_fixture.h"
#include "tests/support/reader_replies.h"
#include "tests/support/recording_startup_ui.h"
#include "writer/port/port_names.h"
#include "writer/port/system_ports.h"

namespace {

// A private VK6_COM_DIR with COMn links, so that every port text has a device of its own. On Windows the
// device of COMn is COMn itself.
class ComDir {
  public:
    // The constructor must finish before the code under test looks up a port, because the lookup
    // goes through the environment variable set here. Each name becomes a link to the null device,
    // which exists on POSIX systems and needs no hardware.
    explicit ComDir(const QStringList& names) {
        previous_ = qgetenv(kComDirVar);
        // qgetenv gives an empty array both for an unset variable and for one set to nothing, so
        // this flag is what lets the destructor choose between restoring and unsetting.
        hadPrevious_ = qEnvironmentVariableIsSet(kComDirVar);
        for (const QString& name : names) QFile::link(QStringLiteral("/dev/null"), dir_.filePath(name));
        qputenv(kComDirVar, dir_.path().toLocal8Bit());
    }
    // The variable is put back before the members are destroyed, so it has stopped pointing at the
    // temporary directory by the time QTemporaryDir deletes it.
    ~ComDir() {
        if (hadPrevious_)
            qputenv(kComDirVar, previous_);
        else
            qunsetenv(kComDirVar);
    }
    // Gives the text a fake port records when COMn is opened. Expectations and scripted readers
    // have to use this path and not the bare name, otherwise they match nothing on POSIX.
    QString Device(const QString& name) const {
#ifdef _WIN32
        return name;
#else
        return dir_.filePath(name);
#endif
    }
    QString Path() const {
        return dir_.path();
    }

  private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_ = false;
};

// Filled by position in the test tables, so the order of the fields matters: {"COM4", 38400, true}
// sets the acknowledgement flag, and {"COM4", 19200, false, false} also switches the version reply
// off.
struct ReaderAt {
    QString device;
    int32_t speed;
    // When set, the first mode-set frame after each open stays unanswered and later ones are
    // accepted, which forces the caller to send the frame twice.
    bool ackSecondModeSetOnly = false;
    bool answersVersion = true;
    // Nine bytes, six characters and three spaces. The padding counts, because the model check
    // compares it too.
    QByteArray model = "M517H9   ";
};

// R/Ws behind a scripted port: each answers on its device at its speed only.
struct ScriptedReaders {
    // Borrowed from the fixture and read on every call for the current device and speed, so the
    // port has to outlive this responder.
    FakeSerialPort* port;
    std::vector<ReaderAt> readers;
    size_t opensSeen = 0;
    int modeSetsThisOpen = 0;

    QByteArray operator()(const std::vector<uint8_t>& f) {
        // A changed number of opens means a new attempt has begun, so the mode-set count starts
        // again. Without the reset, a reader that ignores the first frame would do so on one
        // attempt and answer at once on the next.
        if (port->opens.size() != opensSeen) {
            opensSeen = port->opens.size();
            modeSetsThisOpen = 0;
        }
        const ReaderAt* reader = nullptr;
        for (const auto& r : readers)
            if (r.device == port->device_ && r.speed == port->BaudRate()) reader = &r;
        // Silence covers both a wrong device or speed and a short frame. The length test also
        // protects the reads of f[2] to f[4] below.
        if (reader == nullptr || f.size() < 5) return {};
        // Byte 2 holds the command and byte 3 the number of data bytes. Both are tested, so
        // another frame with the same command but a different length is not counted as a mode set.
        if (f[2] == 0x4E && f[3] == 0x07) {
            ++modeSetsThisOpen;
            if (reader->ackSecondModeSetOnly && modeSetsThisOpen == 1) return {};
            return Accepted();
        }
        // The first data byte selects the request. The reply repeats it before the nine-character
        // version, which makes the explicit length of 10.
        if (f[4] == 0x90)
            return reader->answersVersion ? Accepted(QByteArray("\x90V1.02.000", 10)) : QByteArray();
        if (f[4] == 0x93) return Accepted(QByteArray("\x93") + reader->model);
        return {};
    }
};

// Mode-set frame: 0x07 announces the seven data bytes before 0x03. The byte before the final 0x0D
// is the low byte of the sum of all bytes ahead of it: 02+4E+07+08+01+03 = 63 in hex.
const std::vector<uint8_t> kProbeFrame =
    Bytes({0x02, 0x00, 0x4E, 0x07, 0x00, 0x00, 0x00, 0x08, 0x01, 0x00, 0x00, 0x03, 0x63, 0x0D});
// Two data bytes, 90 and 00, with the same kind of sum: 02+4F+02+90+03 = E6 in hex.
const std::vector<uint8_t> kVersionFrame = Bytes({0x02, 0x00, 0x4F, 0x02, 0x90, 0x00, 0x03, 0xE6, 0x0D});

// Speeds vary fastest: COM1 and COM10 at 9600 and 19200 give COM1/9600, COM1/19200, COM10/9600,
// COM10/19200. The directory must be the one active during the scan, since its path is part of
// each device.
std::vector<FakeSerialPort::OpenAttempt> Attempts(const ComDir& dir, const QStringList& ports,
                                                  std::initializer_list<int32_t> speeds) {
    std::vector<FakeSerialPort::OpenAttempt> attempts;
    for (const QString& port : ports)
        for (const int32_t speed : speeds) attempts.push_back({dir.Device(port), speed});
    return attempts;
}

QStringList LastLines(const QStringList& lines, int count) {
    return lines.mid(lines.size() - count);
}

// Plain character comparison puts COM10 before COM2, because '1' sorts before '2' at the fourth
// character and the length plays no part.
TEST(PortTexts, ListBoxOrderIsTextOrder) {
    QStringList texts{QStringLiteral("COM2"), QStringLiteral("COM10"), QStringLiteral("COM1"),
                      QStringLiteral("COM11")};
    SortAsListBox(&texts);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("COM1"), QStringLiteral("COM10"), QStringLiteral("COM11"),
                                  QStringLiteral("COM2")}));
}

// COMx has no number and drops out. /dev/ttyS0 gives COM1, so the serial number is raised by one,
// and /dev/ttyS2 gives COM3 again, which the link already supplies and which therefore appears
// once. The result is ordered by number although the links arrive as 30 before 3.
TEST(PortTexts, LinksAndMappedDevicesByNumberAndALinkWins) {
    const QStringList merged = MergePortTexts(
        {QStringLiteral("COM30"), QStringLiteral("COMx"), QStringLiteral("COM3")},
        {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS2"), QStringLiteral("/dev/pts/4"),
         QStringLiteral("/dev/ttyUSB7"), QStringLiteral("/dev/ttyACM0")});
    EXPECT_EQ(merged, (QStringList{QStringLiteral("COM1"), QStringLiteral("COM3"), QStringLiteral("COM30"),
                                   QStringLiteral("COM40"), QStringLiteral("COM65")}));
}

// Digits compare by value here, 2 < 10 < 100, unlike the list box order tested above.
TEST(PortTexts, NaturalOrderPutsCom2BeforeCom10) {
    QStringList texts{QStringLiteral("COM10"), QStringLiteral("COM2"), QStringLiteral("COM100"),
                      QStringLiteral("COM1")};
    SortNaturally(&texts);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM10"),
                                  QStringLiteral("COM100")}));
}

#ifndef _WIN32  // the links directory is the POSIX way to name ports; Windows lists the registry's map
TEST(PortTexts, SystemPortsHoldTheLinksThatLeadSomewhereByNumber) {
    ComDir dir({QStringLiteral("COM5"), QStringLiteral("COM12")});
    QFile::link(dir.Path() + QStringLiteral("/gone"), dir.Path() + QStringLiteral("/COM7"));  // dangling
    // This link leads somewhere, but its name is not of the COM form, so the loop at the end
    // checks that names are filtered as well as targets.
    QFile::link(QStringLiteral("/dev/null"), dir.Path() + QStringLiteral("/ttyX"));
    const QStringList texts = SystemPortTexts();
    // A lower bound, since devices of the machine running the test may be listed beside the two
    // links. For the same reason the order is checked by relative position.
    ASSERT_GE(texts.size(), 2);
    // Both must be present before their positions are compared: indexOf gives -1 for a missing
    // text, and the comparison below could then pass by accident.
    ASSERT_TRUE(texts.contains(QStringLiteral("COM5")) && texts.contains(QStringLiteral("COM12")));
    EXPECT_LT(texts.indexOf(QStringLiteral("COM5")), texts.indexOf(QStringLiteral("COM12")));
    EXPECT_FALSE(texts.contains(QStringLiteral("COM7")));
    for (const QString& text : texts)
        EXPECT_TRUE(text.startsWith(QStringLiteral("COM"))) << text.toStdString();
}
#endif

TEST(PortTexts, ListComPortsAppendsOnlyTextsWithCOM) {
    ScriptedController s;
    s.controller->Reader().SetSystemPorts([] {
        return QStringList{QStringLiteral("COM4"), QStringLiteral("com5"), QStringLiteral("LPT1"),
                           QStringLiteral("xCOM9")};
    });
    QStringList list{QStringLiteral("kept")};
    s.controller->ListComPorts(&list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("kept"), QStringLiteral("COM4"), QStringLiteral("xCOM9")}));
}

// The two directions are not inverses for values outside the group. An unknown speed falls back to
// item 1, while an unknown item falls back to 115200, so 57600 becomes item 1 and comes back as
// 19200.
TEST(PortTexts, TheHiddenSpeedGroupBothWays) {
    const struct {
        int32_t speed;
        int item;
    } speeds[] = {{9600, 0}, {19200, 1}, {38400, 2}, {115200, 3}, {57600, 1}, {0, 1}};
    for (const auto& c : speeds) EXPECT_EQ(SpeedItemFor(c.speed), c.item) << c.speed;
    const struct {
        int item;
        int32_t speed;
    } items[] = {{0, 9600}, {1, 19200}, {2, 38400}, {3, 115200}, {4, 115200}, {-1, 115200}};
    for (const auto& c : items) EXPECT_EQ(SpeedForItem(c.item), c.speed) << c.item;
}

TEST(ReaderScan, WalksThePortsInListOrderAtFourSpeedsEach) {
    const QStringList ports{QStringLiteral("COM1"), QStringLiteral("COM10"), QStringLiteral("COM2")};
    ComDir dir(ports);
    ScriptedController s;
    s.controller->Log().SetDebugDisplay(true);
    s.controller->Log().SetTransmitLog(false);
    s.controller->Log().SetReceiveLog(false);
    RecordingStartupUi ui;
    EXPECT_EQ(s.controller->ReaderScan(ports, ui), 0);
    EXPECT_EQ(s.port->opens, Attempts(dir, ports, {9600, 19200, 38400, 115200}));
    // two unanswered mode-set frames per attempt, never a version request
    EXPECT_EQ(s.port->written.size(), 12u * 2 * kProbeFrame.size());
    EXPECT_EQ(s.clock.TickMs(), 12u * 2000);
    EXPECT_EQ(s.log.lines.filter(QStringLiteral("Check PORT:")),
              (QStringList{QStringLiteral("Check PORT:1"), QStringLiteral("Check PORT:10"),
                           QStringLiteral("Check PORT:2")}));
    EXPECT_EQ(ui.events.first(),
              QStringLiteral("open しばらくお待ちください | ------- Check VK6 R/W ----------"));
    EXPECT_EQ(ui.events[1], QStringLiteral("status ------- Check VK6 R/W ----------"));
    EXPECT_EQ(ui.events.filter(QStringLiteral("text ")).mid(0, 5),
              (QStringList{
                  QStringLiteral("text Check PORT:1 9600bps"), QStringLiteral("text Check PORT:1 19.2kbps"),
                  QStringLiteral("text Check PORT:1 38.4kbps"), QStringLiteral("text Check PORT:1 115.2kbps"),
                  QStringLiteral("text Check PORT:10 9600bps")}));
    EXPECT_EQ(LastLines(ui.events, 2), (QStringList{QStringLiteral("status "), QStringLiteral("close")}));
    EXPECT_EQ(s.settings.block, WriterSettings{}.block) << "the main window's settings keep their values";
}

TEST(ReaderScan, FindsTheReaderWhereAndHowItAnswers) {
    const QStringList ports{QStringLiteral("COM3"), QStringLiteral("COM4")};
    const struct {
        const char* name;
        bool allPorts;  // ReaderScan, else ReaderScanPort of COM4
        ReaderAt reader;
        std::optional<int32_t> foundAt;
        std::initializer_list<int32_t> com4Speeds;  // attempts on COM4
    } cases[] = {
        {"only at 115200, chosen port", false, {"COM4", 115200}, 115200, {19200, 38400, 9600, 115200}},
        {"at 19200, chosen port", false, {"COM4", 19200}, 19200, {19200}},
        {"at 38400, all ports", true, {"COM4", 38400}, 38400, {9600, 19200, 38400}},
        {"second mode-set frame acknowledged", false, {"COM4", 38400, true}, 38400, {19200, 38400}},
        {"acknowledged without ROM version",
         false,
         {"COM4", 19200, false, false},
         std::nullopt,
         {19200, 38400, 9600, 115200}},
    };
    for (const auto& c : cases) {
        ComDir dir(ports);
        ScriptedController s;
        s.controller->Log().SetDebugDisplay(true);
        ReaderAt reader = c.reader;
        reader.device = dir.Device(reader.device);
        s.port->responder = ScriptedReaders{s.port, {reader}};
        RecordingStartupUi ui;
        const int found = c.allPorts ? s.controller->ReaderScan(ports, ui)
                                     : s.controller->ReaderScanPort(QStringLiteral("COM4"), ui);
        EXPECT_EQ(found, c.foundAt ? 1 : 0) << c.name;
        auto expected = c.allPorts ? Attempts(dir, {QStringLiteral("COM3")}, {9600, 19200, 38400, 115200})
                                   : std::vector<FakeSerialPort::OpenAttempt>{};
        const auto com4 = Attempts(dir, {QStringLiteral("COM4")}, c.com4Speeds);
        expected.insert(expected.end(), com4.begin(), com4.end());
        EXPECT_EQ(s.port->opens, expected) << c.name;
        EXPECT_FALSE(ui.progressOpen) << c.name;
        if (!c.foundAt) {
            EXPECT_EQ(s.settings.block, WriterSettings{}.block) << c.name;
            continue;
        }
        EXPECT_EQ(LastLines(s.log.lines, 3),
                  (QStringList{QStringLiteral("Find VK6 R/W "), QStringLiteral("PORT   : 4"),
                               QStringLiteral("Speed  : ") + QString::number(*c.foundAt)}))
            << c.name;
        EXPECT_EQ(s.settings.block.portNumber, 4) << c.name;
        EXPECT_EQ(s.settings.block.speed, *c.foundAt) << c.name;
        EXPECT_EQ(s.controller->Block(), s.settings.block) << c.name;
        EXPECT_TRUE(s.controller->PortIsOpen()) << c.name;
        EXPECT_EQ(s.port->BaudRate(), *c.foundAt) << c.name;
    }
}

TEST(ReaderScan, ProbeFramesAndVersionOnTheWire) {
    ComDir dir({QStringLiteral("COM2")});
    ScriptedController s;
    s.port->responder = ScriptedReaders{s.port, {{dir.Device(QStringLiteral("COM2")), 19200, true}}};
    RecordingStartupUi ui;
    ASSERT_EQ(s.controller->ReaderScanPort(QStringLiteral("COM2"), ui), 1);
    std::vector<uint8_t> expected = kProbeFrame;
    expected.insert(expected.end(), kProbeFrame.begin(), kProbeFrame.end());
    expected.insert(expected.end(), kVersionFrame.begin(), kVersionFrame.end());
    EXPECT_EQ(s.port->written, expected);
    EXPECT_STREQ(s.controller->RomVersionText().data(), "V1.02.000");
}

// A port that will not open stops nothing: its failure goes to the log once (not once per speed), and with
// the R/W found on the next port no box is shown.
TEST(ReaderScan, ABusyPortIsLoggedOnceAndTheScanGoesOn) {
    const QStringList ports{QStringLiteral("COM3"), QStringLiteral("COM4")};
    ComDir dir(ports);
    ScriptedController s;
    s.port->busyDevices = QStringList{dir.Device(QStringLiteral("COM3"))};
    s.port->responder = ScriptedReaders{s.port, {{dir.Device(QStringLiteral("COM4")), 9600}}};
    RecordingStartupUi ui;
    EXPECT_EQ(s.controller->ReaderScan(ports, ui), 1);
    EXPECT_TRUE(s.host.messages.empty());
    const QStringList failures = s.log.lines.filter(QStringLiteral("がオープン出来ません!!"));
    ASSERT_EQ(failures.size(), 1) << s.log.lines.join(QLatin1Char('\n')).toStdString();
    // The log carries the message on a single line, while the box text in the next test has the
    // same words with line breaks.
    EXPECT_EQ(failures[0],
              QStringLiteral("COM3がオープン出来ません!! ポート及びパラメータ設定を再確認してください。 "
                             "No such file or directory"));
    EXPECT_EQ(s.settings.block.portNumber, 4);
}

// Nothing found: one box after the progress window has closed, with every port that would not open and
// why, in the order scanned; a scan of the chosen port alone shows its own box once.
TEST(ReaderScan, PortsThatWouldNotOpenAreShownInOneBoxWhenNothingWasFound) {
    const QStringList ports{QStringLiteral("COM3"), QStringLiteral("COM4"), QStringLiteral("COM5")};
    ComDir dir(ports);
    // Builds the text of one failure. Several failures are joined by an empty line, as the scan of
    // all ports below expects.
    const auto box = [](int port) {
        return QStringLiteral(
                   "COM%1がオープン出来ません!!\n\n  ポート及びパラメータ設定を再確認してください。\n  "
                   "No such file or directory")
            .arg(port);
    };
    {
        ScriptedController s;
        s.port->busyDevices =
            QStringList{dir.Device(QStringLiteral("COM3")), dir.Device(QStringLiteral("COM5"))};
        RecordingStartupUi ui;
        // Runs at the moment the box is raised. Checking after the scan would prove nothing,
        // because the progress window is closed by then in either order.
        s.host.onMessage = [&] {
            EXPECT_FALSE(ui.progressOpen) << "the box is not under the progress window";
        };
        EXPECT_EQ(s.controller->ReaderScan(ports, ui), 0);
        ASSERT_EQ(s.host.messages.size(), 1u);
        // COM4 opens but nobody answers on it, so it is not named: the box is about ports that
        // fail to open, not about silent ones.
        EXPECT_EQ(s.host.messages[0].first, box(3) + QStringLiteral("\n\n") + box(5));
        // A scan of all ports logs each failed port as well as showing the box. The chosen-port
        // scan below reports through the box alone.
        EXPECT_EQ(s.log.lines.filter(QStringLiteral("がオープン出来ません!!")).size(), 2);
    }
    {
        ScriptedController s;
        s.port->busyDevices = QStringList{dir.Device(QStringLiteral("COM4"))};
        RecordingStartupUi ui;
        EXPECT_EQ(s.controller->ReaderScanPort(QStringLiteral("COM4"), ui), 0);
        ASSERT_EQ(s.host.messages.size(), 1u);
        EXPECT_EQ(s.host.messages[0].first, box(4));
        EXPECT_TRUE(s.log.lines.filter(QStringLiteral("がオープン出来ません!!")).isEmpty())
            << "the box says it";
    }
}

// A scan stopped at a safe point shows no box: the operator asked it to end.
TEST(ReaderScan, AStoppedScanShowsNoBox) {
    const QStringList ports{QStringLiteral("COM3"), QStringLiteral("COM4")};
    ComDir dir(ports);
    ScriptedController s;
    s.port->busyDevices = QStringList{dir.Device(QStringLiteral("COM3")), dir.Device(QStringLiteral("COM4"))};
    // Asked to stop as soon as the first port was tried.
    s.controller->SetStopRequest([&] { return !s.port->opens.empty(); });
    RecordingStartupUi ui;
    EXPECT_EQ(s.controller->ReaderScan(ports, ui), 0);
    EXPECT_TRUE(s.host.messages.empty());
    EXPECT_EQ(s.port->opens.size(), 1u) << "nothing opened after the stop";
}

// The bad text comes first to show that the scan ends there and does not skip to COM2, a valid
// port. The progress window is still closed on this early way out.
TEST(ReaderScan, APortTextWithoutNumberEndsTheScan) {
    ComDir dir({QStringLiteral("COM2")});
    ScriptedController s;
    RecordingStartupUi ui;
    EXPECT_EQ(s.controller->ReaderScan({QStringLiteral("COMx"), QStringLiteral("COM2")}, ui), 0);
    EXPECT_TRUE(s.port->opens.empty());
    EXPECT_EQ(ui.events.last(), QStringLiteral("close"));
}

TEST(ProbeReader, ClosedPortSendsNothing) {
    ScriptedController s;
    EXPECT_EQ(s.controller->Reader().ProbeReader(), 0);
    EXPECT_TRUE(s.port->written.empty());
}

// --- startup connection --------------------------------------------------------------------------------

struct Startup {
    explicit Startup(const QStringList& ports, WriterSettings settings = {}) : dir(ports), s(settings) {
        s.controller->Reader().SetSystemPorts([ports] { return ports; });
    }
    ComDir dir;
    ScriptedController s;
    RecordingStartupUi ui;
};

// The preselected entry is an index into the sorted list: COM7 in {COM2, COM7} gives 1, a port
// that is not listed gives 0, and an empty list gives -1. The speed item follows the fallback
// rule, so 57600 shows as item 1.
TEST(StartupConnect, FillsThePortChoice) {
    const struct {
        QStringList ports;
        int portNumber;
        int32_t speed;
        int writeSpeedIndex;
        QStringList listed;
        int preselected;
        int speedItem;
    } cases[] = {
        {{"COM3", "COM10"}, 1, 57600, 4, {"COM10", "COM3"}, 0, 1},
        {{"COM2", "COM1", "COM10"}, 1, 9600, 0, {"COM1", "COM10", "COM2"}, 0, 0},
        {{"COM2", "COM7"}, 7, 38400, 2, {"COM2", "COM7"}, 1, 2},
        {{"COM2", "COM7"}, 5, 115200, 3, {"COM2", "COM7"}, 0, 3},
        {{}, 1, 19200, 1, {}, -1, 1},
    };
    for (const auto& c : cases) {
        WriterSettings settings;
        settings.block.portNumber = c.portNumber;
        settings.block.speed = c.speed;
        Startup t(c.ports, settings);
        // A default result has its ok flag off, which counts as Cancel and ends the call once the
        // request has been recorded.
        t.ui.answer = [](const PortChoiceRequest&) { return PortChoiceResult{}; };  // Cancel
        t.s.controller->StartupConnect(t.ui, c.writeSpeedIndex);
        ASSERT_EQ(t.ui.requests.size(), 1u);
        const PortChoiceRequest& r = t.ui.requests[0];
        EXPECT_EQ(r.caption, QStringLiteral("シリアルポートのオープン"));
        EXPECT_EQ(r.ports, c.listed);
        EXPECT_EQ(r.preselected, c.preselected) << c.listed.join(',').toStdString();
        EXPECT_EQ(r.speedItem, c.speedItem);
        EXPECT_FALSE(r.autoCheck);
        EXPECT_FALSE(r.writeSpeedVisible);
        EXPECT_EQ(r.writeSpeeds, (QStringList{"9600bps", "19.2kbps", "38.4kbps", "115.2kbps"}));
        // The index is handed through unchanged, even 4, which lies past the four speeds listed.
        EXPECT_EQ(r.writeSpeedIndex, c.writeSpeedIndex);
    }
}

TEST(StartupConnect, CancelClosesTheMainWindowWithoutOpeningAPort) {
    Startup t({QStringLiteral("COM3")});
    t.ui.answer = [](const PortChoiceRequest&) { return PortChoiceResult{}; };
    EXPECT_EQ(t.s.controller->StartupConnect(t.ui, 4), 0);
    EXPECT_TRUE(t.ui.mainWindowClosed);
    EXPECT_TRUE(t.s.port->opens.empty());
}

// The reader sits on COM4 at 19200. With the chosen port it answers on the first open; with the
// automatic check the selection is ignored and COM3 at 9600 comes first, so the reader is reached
// on the sixth open.
TEST(StartupConnect, ScansTheSelectedPortOrAllPorts) {
    for (const bool autoCheck : {false, true}) {
        Startup t({QStringLiteral("COM3"), QStringLiteral("COM4")});
        t.s.port->responder = ScriptedReaders{t.s.port, {{t.dir.Device(QStringLiteral("COM4")), 19200}}};
        t.ui.answer = [&](const PortChoiceRequest& r) {
            PortChoiceResult result;
            result.ok = true;
            result.selected = 1;  // COM4
            result.autoCheck = autoCheck;
            result.speedItem = r.speedItem;
            return result;
        };
        EXPECT_EQ(t.s.controller->StartupConnect(t.ui, 4), 1);
        const auto first = t.s.port->opens.front();
        EXPECT_EQ(first.device, t.dir.Device(autoCheck ? QStringLiteral("COM3") : QStringLiteral("COM4")));
        EXPECT_EQ(first.baud, autoCheck ? 9600 : 19200);
        EXPECT_EQ(t.s.settings.block.portNumber, 4);
        EXPECT_FALSE(t.ui.mainWindowClosed);
    }
}

TEST(StartupConnect, ReWriteModeOpensTheChosenPortAndSendsNothing) {
    const struct {
        int32_t speed;  // the controller's setting before
        int speedItem;  // as the dialog returns it
        int selected;
        int32_t openedAt;
        const char* port;
    } cases[] = {
        {57600, 1, 1, 19200, "COM5"},  // 57600 shows item 1, which opens at 19200
        {9600, 0, -1, 9600, "COM3"},   // no selection: the first entry
        {19200, 3, 0, 115200, "COM3"},
    };
    for (const auto& c : cases) {
        WriterSettings settings;
        settings.block.speed = c.speed;
        settings.block.portNumber = 9;
        Startup t({QStringLiteral("COM3"), QStringLiteral("COM5")}, settings);
        t.s.controller->Log().SetDebugDisplay(false);
        t.s.port->responder =
            ScriptedReaders{t.s.port, {{t.dir.Device(QString::fromLatin1(c.port)), c.openedAt}}};
        t.ui.answer = [&](const PortChoiceRequest&) {
            PortChoiceResult result;
            result.ok = true;
            result.selected = c.selected;
            result.speedItem = c.speedItem;
            result.reWriteMode = true;
            return result;
        };
        EXPECT_EQ(t.s.controller->StartupConnect(t.ui, 4), 0);
        EXPECT_TRUE(t.s.controller->ReWriteMode());
        EXPECT_EQ(t.s.port->opens, (std::vector<FakeSerialPort::OpenAttempt>{
                                       {t.dir.Device(QString::fromLatin1(c.port)), c.openedAt}}));
        EXPECT_TRUE(t.s.controller->PortIsOpen());
        EXPECT_TRUE(t.s.port->written.empty());
        // The line names the port: a re-write on a port the operator did not mean writes another module.
        EXPECT_EQ(t.s.log.lines,
                  QStringList{QStringLiteral("再書き込みモードで、%1 のファームのアップデートを実行します。")
                                  .arg(QLatin1String(c.port))});
        const int number = ComPortNumber(QString::fromLatin1(c.port)).value();
        EXPECT_EQ(t.s.controller->Block().portNumber, number);
        EXPECT_EQ(t.s.controller->Block().speed, c.openedAt);
        // the update run opens the main window's port: it must be the chosen one
        EXPECT_EQ(t.s.settings.block.portNumber, number);
        EXPECT_EQ(t.s.settings.block.speed, c.openedAt);
        EXPECT_TRUE(t.ui.events.isEmpty()) << "no progress window";
    }
}

// OK with an empty list returns 0 in all four combinations of the two flags. Unlike Cancel, it
// leaves the main window open.
TEST(StartupConnect, WithNoPortListedOKProbesNothing) {
    for (const bool reWrite : {false, true}) {
        for (const bool autoCheck : {false, true}) {
            Startup t({});
            t.ui.answer = [&](const PortChoiceRequest&) {
                PortChoiceResult result;
                result.ok = true;
                result.autoCheck = autoCheck;
                result.reWriteMode = reWrite;
                return result;
            };
            EXPECT_EQ(t.s.controller->StartupConnect(t.ui, 4), 0);
            EXPECT_TRUE(t.s.port->opens.empty());
            EXPECT_FALSE(t.ui.mainWindowClosed);
        }
    }
}

// --- readiness check -----------------------------------------------------------------------------------

TEST(CheckModule, ComparesOverTheReceivedText) {
    // The comparison ends at the first NUL of the reply, so M51 followed by NULs passes as a
    // prefix and nine NULs pass with nothing to compare. Spaces are compared, which is why
    // M517H9XYZ fails. Names holding NULs need the explicit length of 9, or QByteArray would stop
    // at the first one.
    const struct {
        QByteArray name;  // nine bytes
        int expected;
        // Milliseconds on the manual clock. The cases at 999 and 1001 lie on either side of the
        // limit, and the same correct name passes at the first and fails at the second.
        uint32_t at = 20;  // the wait for the name is one second
    } cases[] = {
        {QByteArray("M517H9   "), 1},          {QByteArray("M517H8   "), 0},
        {QByteArray("M517H9XYZ"), 0},          {QByteArray(9, '\0'), 1},
        {QByteArray("M51\0\0\0\0\0\0", 9), 1}, {QByteArray("X\0\0\0\0\0\0\0\0", 9), 0},
        {QByteArray("M517H9   "), 1, 999},     {QByteArray("M517H9   "), 0, 1001},
    };
    for (const auto& c : cases) {
        ScriptedController s;
        s.ShowEverything();
        ASSERT_EQ(s.controller->OpenPort(1), 1);
        s.port->ArriveAt(c.at, Accepted(QByteArray("\x93") + c.name));
        EXPECT_EQ(s.controller->CheckModule(true), c.expected)
            << c.name.toHex().constData() << " at " << c.at;
        // One data byte, 93, and the sum 02+4F+01+93+03 = E8 in hex.
        EXPECT_EQ(s.port->written, Bytes({0x02, 0x00, 0x4F, 0x01, 0x93, 0x03, 0xE8, 0x0D}));
        EXPECT_TRUE(s.log.lines.contains(QStringLiteral("機種名（ModelName）の取得")));
        const bool answered = c.at < 1000;  // a late name is no name: no module line at all
        EXPECT_EQ(s.log.lines.filter(QStringLiteral("Module : ")).size(), answered ? 1 : 0);
    }
    // No reply is scheduled here, so the wait runs out and a missing answer gives 0, just like a
    // wrong name.
    ScriptedController silent;
    ASSERT_EQ(silent.controller->OpenPort(1), 1);
    EXPECT_EQ(silent.controller->CheckModule(true), 0);
}

TEST(GetModelName, SelectorSendsTheG7Form) {
    ScriptedController s;
    ASSERT_EQ(s.controller->OpenPort(1), 1);
    (void)s.controller->Reader().GetModelName(true, false);
    EXPECT_EQ(s.port->written, Bytes({0x02, 0x00, 0x47, 0x01, 0x93, 0x03, 0xE0, 0x0D}));
}

TEST(ReadinessCheck, Cases) {
    const QString unsupported =
        QStringLiteral("対応外のR/Wモジュールです。お使いのRW対応のツールをお使いください。");
    const QString notFound = QStringLiteral("R/Wモジュールが見つかりませんでした。");
    const struct {
        const char* name;
        bool reWrite;
        int found;
        QByteArray model;  // empty: no reply
        bool ready;
        QString error;  // ErrorText after, "old" before
        bool boxShown;
        bool commandEnabled;
        QStringList forced;
    } cases[] = {
        {"re-write mode, not found", true, 0, {}, true, {}, false, true, {}},
        {"re-write mode, found", true, 1, {}, true, {}, false, true, {}},
        {"supported module",
         false,
         1,
         "M517H9   ",
         true,
         QStringLiteral("old"),
         false,
         true,
         {"Module : M517H9   "}},
        {"other module", false, 1, "M517H7   ", false, unsupported, true, true, {"Module : M517H7   "}},
        {"no model reply", false, 1, {}, false, unsupported, true, true, {}},
        {"not found",
         false,
         0,
         {},
         false,
         notFound,
         false,
         false,
         {notFound, QStringLiteral("R/Wの接続を確認してください。")}},
    };
    for (const auto& c : cases) {
        ScriptedController s;
        s.controller->SetReWriteMode(c.reWrite);
        s.controller->Reader().SetErrorText(QStringLiteral("old"));
        s.controller->Log().SetTransmitLog(false);
        s.controller->Log().SetReceiveLog(false);
        ASSERT_EQ(s.controller->OpenPort(1), 1);
        if (!c.model.isEmpty()) s.port->ArriveAt(20, Accepted(QByteArray("\x93") + c.model));
        RecordingStartupUi ui;
        s.controller->ReadinessCheck(c.found, ui);
        EXPECT_EQ(s.controller->ReaderReady(), c.ready) << c.name;
        EXPECT_EQ(s.controller->ErrorText(), c.error) << c.name;
        EXPECT_EQ(s.host.messages.size(), c.boxShown ? 1u : 0u) << c.name;
        if (c.boxShown) {
            EXPECT_EQ(s.host.messages[0].first, unsupported) << c.name;
        }
        EXPECT_EQ(ui.updateCommandEnabled, c.commandEnabled) << c.name;
        EXPECT_EQ(s.log.lines, c.forced) << c.name << ": forced lines only, debug display off";
        if (c.reWrite || !c.found) {
            EXPECT_TRUE(s.port->written.empty()) << c.name;
        }
    }
}

TEST(ReadinessCheck, EndsWithAnEmptyUnforcedLine) {
    ScriptedController s;
    s.controller->Log().SetDebugDisplay(true);
    RecordingStartupUi ui;
    s.controller->ReadinessCheck(0, ui);
    EXPECT_EQ(s.log.lines.last(), QString());
}

}  // namespace
