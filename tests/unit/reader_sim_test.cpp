// The reader protocol end to end: real QSerialPort on a pty, the simulated R/W on the other side.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "sim/simulator.h"
#include "tests/support/recording_host.h"
#include "tests/support/recording_startup_ui.h"
#include "writer/clock.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/port/device_lock.h"
#include "writer/port/qt_serial_port.h"
#include "writer/reader/eeprom_procedures.h"
#include "writer/reader/reader_maintenance.h"

namespace {

// Serves as the simulator's port number, the tail of the port name offered to the scan, and the
// number expected back in the settings.
constexpr int kCom = 23;

// One simulated R/W linked as COM23 in a private VK6_COM_DIR, and a controller on the real serial stack.
struct SimBench {
    // The tweak runs after the bench's defaults and before the simulator is built, so a test can
    // override any of them. VK6_COM_DIR is set before the controller exists, since its port names
    // are looked up there.
    explicit SimBench(const std::function<void(vk6sim::SimConfig&)>& tweak = {}) {
        previousComDir = qgetenv("VK6_COM_DIR");
        vk6sim::SimConfig config;
        config.wireTiming = false;
        config.comDir = comDir.path().toStdString();
        config.comNumber = kCom;
        if (tweak) tweak(config);
        sim = std::make_unique<vk6sim::Simulator>(config);
        sim->start();
        qputenv("VK6_COM_DIR", comDir.path().toLocal8Bit());
        controller = std::make_unique<TFlashWrRXCont>(&log, settings, host, std::make_unique<QtSerialPort>(),
                                                      clock, DefaultKeySettings());
        // Startup is offered the simulated port alone, so ports of the machine running the test
        // stay out of the scan.
        controller->Reader().SetSystemPorts([] { return QStringList{QStringLiteral("COM%1").arg(kCom)}; });
        controller->Log().SetDebugDisplay(true);
        // With the debug display on, TX and RX dumps would mix into the log lines that the tests
        // compare, so both are switched off.
        controller->Log().SetTransmitLog(false);
        controller->Log().SetReceiveLog(false);
    }
    // The controller goes first, while the simulator still serves the other end of its port. The
    // environment is restored last, so the next bench saves the right value.
    ~SimBench() {
        controller.reset();
        sim->stop();
        qputenv("VK6_COM_DIR", previousComDir);
    }
    // OK on the preselected port, re-write mode as given.
    void AnswerPortChoice(bool reWrite, int speedItem = 1) {
        // Captured by value, because the answer is called during StartupConnect, after this
        // function has returned.
        ui.answer = [=](const PortChoiceRequest& r) {
            PortChoiceResult result;
            result.ok = true;
            result.selected = r.preselected;
            result.speedItem = speedItem;
            result.reWriteMode = reWrite;
            return result;
        };
    }
    std::vector<std::vector<uint8_t>> Frames() const {
        std::vector<std::vector<uint8_t>> frames;
        for (const auto& record : sim->frameLog()) frames.push_back(record.bytes);
        return frames;
    }

    // Members are destroyed in reverse order: the directory, declared first, outlives the
    // simulator that was given its path, and the controller goes before the settings, clock, host
    // and log handed to it.
    QTemporaryDir comDir;
    QByteArray previousComDir;
    std::unique_ptr<vk6sim::Simulator> sim;
    WriterSettings settings;
    SteadyClock clock;
    RecordingHost host;
    RecordingLogArea log;
    RecordingStartupUi ui;
    std::unique_ptr<TFlashWrRXCont> controller;
};

// The fourth byte counts the bytes between itself and 0x03, here 7. The byte before the final 0x0D
// is the low byte of the sum of all bytes before it: 02+4E+07+08+01+03 = 63.
const std::vector<uint8_t> kProbe{0x02, 0x00, 0x4E, 0x07, 0x00, 0x00, 0x00,
                                  0x08, 0x01, 0x00, 0x00, 0x03, 0x63, 0x0D};
const std::vector<uint8_t> kVersion{0x02, 0x00, 0x4F, 0x02, 0x90, 0x00, 0x03, 0xE6, 0x0D};
const std::vector<uint8_t> kModel{0x02, 0x00, 0x4F, 0x01, 0x93, 0x03, 0xE8, 0x0D};

QStringList Tail(const QStringList& lines, int n) {
    return lines.mid(lines.size() - n);
}

TEST(ReaderOnSimulator, StartupFindsTheReaderAndTheModuleIsSupported) {
    SimBench b;
    b.AnswerPortChoice(false);
    const int found = b.controller->StartupConnect(b.ui, 4);
    ASSERT_EQ(found, 1);
    // Only the end of the log is compared, so lines logged earlier in the startup do not matter.
    EXPECT_EQ(Tail(b.log.lines, 3),
              (QStringList{QStringLiteral("Find VK6 R/W "), QStringLiteral("PORT   : 23"),
                           QStringLiteral("Speed  : 19200")}));
    EXPECT_EQ(QString::fromLatin1(b.controller->RomVersionText().data()),
              QString::fromStdString(b.sim->romVersion().value_or("?")));
    EXPECT_EQ(b.settings.block.portNumber, kCom);
    b.controller->ReadinessCheck(found, b.ui);
    EXPECT_TRUE(b.controller->ReaderReady());
    EXPECT_TRUE(b.ui.updateCommandEnabled);
    EXPECT_TRUE(b.host.messages.empty());
    // Comparing the whole list fixes the order and also shows that nothing was repeated or sent in
    // addition.
    EXPECT_EQ(b.Frames(), (std::vector<std::vector<uint8_t>>{kProbe, kVersion, kModel}));
}

TEST(ReaderOnSimulator, FoundAtItsOwnSpeedAfterASilentAttempt) {
    SimBench b([](vk6sim::SimConfig& c) { c.readerSpeed = 38400; });
    ASSERT_EQ(b.controller->ReaderScanPort(QStringLiteral("COM23"), b.ui), 1);
    // The settings keep the speed at which the reader answered, as a baud rate and not as a list
    // index.
    EXPECT_EQ(b.settings.block.speed, 38400);
    EXPECT_EQ(b.log.lines.last(), QStringLiteral("Speed  : 38400"));
}

TEST(ReaderOnSimulator, SecondModeSetFrameAcknowledged) {
    SimBench b([](vk6sim::SimConfig& c) { c.faults.ackSecondModeSet = true; });
    EXPECT_EQ(b.controller->ReaderScanPort(QStringLiteral("COM23"), b.ui), 1);
    EXPECT_EQ(b.settings.block.speed, 19200);
}

TEST(ReaderOnSimulator, AnotherModuleGetsTheUnsupportedBox) {
    SimBench b([](vk6sim::SimConfig& c) { c.faults.otherModel = true; });
    b.AnswerPortChoice(false);
    const int found = b.controller->StartupConnect(b.ui, 4);
    ASSERT_EQ(found, 1);
    // The reader answers and counts as found; it is this check that turns the module down, with
    // one message, and leaves the update command enabled.
    b.controller->ReadinessCheck(found, b.ui);
    EXPECT_FALSE(b.controller->ReaderReady());
    ASSERT_EQ(b.host.messages.size(), 1u);
    EXPECT_EQ(b.host.messages[0].first,
              QStringLiteral("対応外のR/Wモジュールです。お使いのRW対応のツールをお使いください。"));
    EXPECT_TRUE(b.ui.updateCommandEnabled);
}

TEST(ReaderOnSimulator, ReWriteModeOpensTheChosenPortAndSendsNothing) {
    SimBench b;
    b.AnswerPortChoice(true, 0);
    // Zero means no reader was found, not that the call failed: the port is open afterwards, at
    // the 9600 baud that speed item 0 selects.
    EXPECT_EQ(b.controller->StartupConnect(b.ui, 4), 0);
    EXPECT_TRUE(b.controller->PortIsOpen());
    EXPECT_EQ(b.controller->Link().Port().BaudRate(), 9600);
    // Even with a found count of 0 the reader counts as ready here, because re-write mode was
    // chosen.
    b.controller->ReadinessCheck(0, b.ui);
    EXPECT_TRUE(b.controller->ReaderReady());
    EXPECT_TRUE(b.Frames().empty());
}

TEST(ReaderOnSimulator, AScanOfEveryPortSaysOnceThatAHeldPortIsInUseAndFindsTheReaderOnTheNext) {
    SimBench b;
    // COM22: a device another user of this process holds (the other name of a port, another window).
    const QString held = b.comDir.filePath(QStringLiteral("ttyHeld"));
    // The temporary QFile closes at the end of the statement and leaves an empty file for the link
    // and the lock to refer to.
    QFile(held).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(held, b.comDir.filePath(QStringLiteral("COM22"))));
    LockRefusal unused;
    // The lock is taken on the file's own path, while the scan reaches it as COM22, so the refusal
    // must come from the device behind the link. The holder stays in scope until the test ends.
    const std::optional<DeviceLock> holder = DeviceLock::Acquire(held, DeviceNodeLock::Take, &unused);
    ASSERT_TRUE(holder && holder->Held());

    ASSERT_EQ(b.controller->ReaderScan({QStringLiteral("COM22"), QStringLiteral("COM%1").arg(kCom)}, b.ui),
              1);
    EXPECT_EQ(b.settings.block.portNumber, kCom);
    // Found on the next port: the held one is said in the log, once for the port, not once per speed.
    EXPECT_TRUE(b.host.messages.empty());
    const QStringList refusals = b.log.lines.filter(QStringLiteral("がオープン出来ません!!"));
    ASSERT_EQ(refusals.size(), 1) << b.log.lines.join(QLatin1Char('\n')).toStdString();
    // Linux gives the process name here with a trailing newline, hence the trim below. The holder
    // is this very process, so its own name and id are expected.
    QFile comm(QStringLiteral("/proc/self/comm"));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    EXPECT_EQ(refusals[0],
              QStringLiteral("COM22がオープン出来ません!! COM22 (%1) はプロセス %2 (%3) が使用中です。")
                  .arg(RealDevicePath(held))
                  .arg(QCoreApplication::applicationPid())
                  .arg(QString::fromLocal8Bit(comm.readAll()).trimmed()));
}

// --- EEPROM
// -------------------------------------------------------------------------------------------------

struct OpenSim : SimBench {
    using SimBench::SimBench;
    // ASSERT_EQ needs a void function, and a failure leaves only this helper, not the test that
    // called it.
    void Open() { ASSERT_EQ(controller->OpenPort(kCom), 1); }
    // The returned function captures this bench, so it must not outlive it. The force flag decides
    // which list a line joins.
    MainLogFn Log() {
        return [this](const QString& text, bool force) { (force ? forced : unforced).append(text); };
    }
    QStringList forced;
    QStringList unforced;
};

TEST(ReaderOnSimulator, ReadPowerValuesStoresAClampedReference) {
    // Both limits belong to the range: 200 and 300 stay, while 199 and 301 become 250, not the
    // nearest limit.
    const struct {
        uint16_t before;
        uint16_t after;
    } cases[] = {{199, 250}, {200, 200}, {300, 300}, {301, 250}};
    OpenSim b;
    b.Open();
    for (const auto& c : cases) {
        const uint16_t word[] = {c.before};
        ASSERT_EQ(
            b.controller->Reader().EepromWrite(eeprom::kAllEepromData, eeprom::kReferencePowerWord, word), 1);
        EXPECT_EQ(ReadPowerValues(*b.controller, b.Log()), 1);
        // EEPROM words are numbered from 1 and the array from 0.
        EXPECT_EQ(b.sim->eepromData()[eeprom::kReferencePowerWord - 1], c.after) << c.before;
    }
}

TEST(ReaderOnSimulator, RestoreEepromRoundTripKeepsTheSettings) {
    QTemporaryDir backups;
    OpenSim b;
    b.Open();
    const vk6sim::EepromBlock before = b.sim->eepromData();
    ASSERT_NE(before, b.sim->eepromFactory()) << "the user settings must differ for the round trip to show";
    EXPECT_EQ(RestoreEeprom(*b.controller, b.Log(), backups.path()), 1);
    const vk6sim::EepromBlock factory = b.sim->eepromFactory();
    vk6sim::EepromBlock expected = before;
    // Each word should return to its value before the restore, except the firmware default words,
    // which keep what the initialisation wrote.
    for (int w = 1; w <= vk6sim::kEepromWords; ++w)
        if (vk6sim::IsFirmwareDefaultWord(w)) expected[w - 1] = factory[w - 1];
    EXPECT_EQ(b.sim->eepromData(), expected);
    const QStringList files = QDir(backups.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // Only the backup's path is shown whatever the display switches: the file that restores the settings.
    EXPECT_EQ(b.forced, QStringList{QStringLiteral("EEPROM BACKUP : ") +
                                    QDir::toNativeSeparators(QDir(backups.path()).filePath(files[0]))});
}

TEST(ReaderOnSimulator, RefusedInitialisationWritesNothingBack) {
    QTemporaryDir backups;
    OpenSim b([](vk6sim::SimConfig& c) { c.faults.refuseEepromInit = true; });
    b.Open();
    const vk6sim::EepromBlock before = b.sim->eepromData();
    RunRestoreEepromCommand(*b.controller, b.Log(), backups.path());
    EXPECT_EQ(b.sim->eepromData(), before);
    // The data alone could not reveal a write of identical values, so the frames are searched as
    // well.
    for (const auto& frame : b.Frames())
        EXPECT_FALSE(frame[2] == 0x4E && frame[4] == 0x83) << "an EEPROM write";
    // The backup is made before the initialisation, so it exists even though that was refused.
    const QStringList files = QDir(backups.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    ASSERT_EQ(b.forced.size(), 2);
    EXPECT_EQ(b.forced[0], QStringLiteral("EEPROM BACKUP : ") +
                               QDir::toNativeSeparators(QDir(backups.path()).filePath(files[0])));
    EXPECT_EQ(b.forced[1], QStringLiteral(" : NG"));
}

}  // namespace
