// The commands other than update, end to end: ports, scan, image, rom-version, boot and eeprom, and the
// progress bar on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <cerrno>
#include <thread>

#include "sim/sample_firmware.h"
#include "tests/cli/cli_rig.h"
#include "writer/image/crc16.h"

using namespace clitest;

namespace {

// Shared check for runs whose output goes to pipes: the run ended by itself and neither stream
// holds control characters, such as those that draw the progress bar. The characters found are
// compared as a string, so a failure prints them.
void ExpectPlainOutput(const CliRun& run) {
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(ControlCharacters(run.out), QString()) << "stdout";
    EXPECT_EQ(ControlCharacters(run.err), QString()) << "stderr";
}

TEST(CliPorts, ListsTheSimulatorsLinkWithItsDevice) {
    CliRig rig;
    ASSERT_TRUE(rig.AddSim(7).Started());
    const CliRun run = rig.Run({"ports", "--json"});
    ExpectPlainOutput(run);
    EXPECT_EQ(run.exitCode, 0);
    bool listed = false;
    // The list may also hold ports of the machine running the test, so the entry is searched for
    // by name and not by position or count.
    for (const auto& port : run.Json()[QStringLiteral("ports")].toArray()) {
        const QJsonObject p = port.toObject();
        if (p[QStringLiteral("port")].toString() != QStringLiteral("COM7")) continue;
        listed = true;
        // The device is the link inside the rig's directory, not the pseudo-terminal the link
        // leads to.
        EXPECT_EQ(p[QStringLiteral("device")].toString(),
                  QDir(rig.ComDir()).filePath(QStringLiteral("COM7")));
    }
    EXPECT_TRUE(listed);
}

// COM10 is added first, and as text it also sorts before COM2, so only ordering by number puts
// COM2 ahead.
TEST(CliPorts, ListsInNumberOrderAndADevicePathAsGiven) {
    CliRig rig;
    SimProcess& ten = rig.AddSim(10);
    // The reference to the first simulator is used after a second one was added, so the rig must
    // keep its simulators at fixed addresses.
    ASSERT_TRUE(rig.AddSim(2).Started() && ten.Started());
    const CliRun all = rig.Run({"ports"});
    EXPECT_EQ(all.exitCode, 0);
    QStringList texts;
    // The port name is the first word of each line; whatever follows it is left unchecked.
    for (const QString& line : all.OutLines()) texts.append(line.section(u' ', 0, 0));
    ASSERT_TRUE(texts.contains(QStringLiteral("COM2")) && texts.contains(QStringLiteral("COM10")));
    EXPECT_LT(texts.indexOf(QStringLiteral("COM2")), texts.indexOf(QStringLiteral("COM10")));

    // A port given as a path is the only one listed and keeps that path as its name, with no COM
    // number put in its place.
    const CliRun given = rig.Run({"ports", "--port", ten.SlavePath(), "--json"});
    const QJsonArray ports = given.Json()[QStringLiteral("ports")].toArray();
    ASSERT_EQ(ports.size(), 1);
    EXPECT_EQ(ports[0].toObject()[QStringLiteral("port")].toString(), ten.SlavePath());
}

struct ScanCase {
    // googletest uses this to print a parameter; without it a failure would show the struct's raw
    // bytes.
    friend void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    QStringList simArgs;
    QStringList cliArgs;
    int exitCode;
    int speed;  // 0: not found
};

class CliScan : public ::testing::TestWithParam<ScanCase> {};

// Scans for a simulated module and checks the exit status, the JSON and what the module saw. The
// exit status and the speed are separate expectations: the unsupported module is found at 19200
// and its version is read, yet the scan ends with 1.
TEST_P(CliScan, FindsAndChecksTheModule) {
    const ScanCase& c = GetParam();
    CliRig rig;
    SimProcess& sim = rig.AddSim(5, c.simArgs);
    ASSERT_TRUE(sim.Started());
    // No row passes a speed to the tool, so in the row with a module at 38400 the scan has to find
    // that speed by itself.
    const CliRun run = rig.Run(QStringList{"scan", "--json"} + c.cliArgs);
    ExpectPlainOutput(run);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
    const QJsonObject json = run.Json();
    EXPECT_EQ(json[QStringLiteral("exit_code")].toInt(), c.exitCode);
    if (c.speed) {
        EXPECT_EQ(json[QStringLiteral("port")].toString(), QStringLiteral("COM5"));
        EXPECT_EQ(json[QStringLiteral("speed")].toInt(), c.speed);
        EXPECT_EQ(json[QStringLiteral("rom_version")].toString(), QStringLiteral("V1.01.000"));
    }
    // A scan never starts an update.
    EXPECT_FALSE(
        sim.Stop()[QStringLiteral("commands")].toObject().contains(QStringLiteral("SetProgramMode")));
}

// The names become part of the test names, where googletest allows only letters, digits and
// underscores. The row without a port makes the tool go through the ports it lists itself.
INSTANTIATE_TEST_SUITE_P(
    Modules, CliScan,
    ::testing::Values(ScanCase{"OnePort", {}, {"--port", "COM5"}, 0, 19200},
                      ScanCase{"EveryListedPort", {}, {}, 0, 19200},
                      ScanCase{"AnotherSpeed", {"--speed", "38400"}, {"--port", "COM5"}, 0, 38400},
                      ScanCase{"UnsupportedModule", {"--other-model"}, {"--port", "COM5"}, 1, 19200}),
    [](const auto& info) { return info.param.name; });

TEST(CliRomVersion, ReadsTheVersionAtTheGivenSpeed) {
    CliRig rig;
    ASSERT_TRUE(rig.AddSim(5, {"--speed", "38400"}).Started());
    const CliRun found = rig.Run({"rom-version", "--port", "COM5", "--speed", "38400", "--quiet"});
    ExpectPlainOutput(found);
    EXPECT_EQ(found.exitCode, 0);
    // With --quiet, stdout holds the version and nothing else, so a script can take it as it is.
    EXPECT_EQ(found.OutLines(), QStringList{QStringLiteral("V1.01.000")});
    // At the wrong speed the module stays silent.
    const CliRun silent = rig.Run({"rom-version", "--port", "COM5", "--json"});
    EXPECT_EQ(silent.exitCode, 1);
    // No version was read, so the field is null and not an empty or made-up text.
    EXPECT_TRUE(silent.Json()[QStringLiteral("rom_version")].isNull());
}

// Gives each test the newer sample firmware three ways: as bytes in memory to compare with, as a
// raw file, and as an S-record file for the tool to read. All of it lives in a temporary directory
// that goes away with the fixture.
class CliImage : public ::testing::Test {
  protected:
    void SetUp() override {
        image = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionNew);
        QFile bin(Path("fw.bin"));
        ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
        bin.write(reinterpret_cast<const char*>(image.data()), static_cast<qint64>(image.size()));
        // Closing writes out what QFile still buffers; objcopy could otherwise read a short file.
        bin.close();
        // An independent tool makes the S-record file.
        QProcess objcopy;
        // A raw binary has no addresses and starts at 0, so the shift moves its first byte to
        // 0xFFFC0000. S3 records are forced because they carry the 32-bit addresses this needs.
        objcopy.start(QStringLiteral("objcopy"),
                      {"-I", "binary", "-O", "srec", "--srec-forceS3", "--change-addresses", "0xFFFC0000",
                       Path("fw.bin"), Path("fw.mot")});
        // This is also false when objcopy could not be started, so a machine without it fails here
        // and the test body is skipped.
        ASSERT_TRUE(objcopy.waitForFinished(10000));
        ASSERT_EQ(objcopy.exitCode(), 0);
    }
    QString Path(const char* name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }
    // Covers only the first 0x3C000 bytes, which from 0xFFFC0000 end at 0xFFFFBFFF; a difference
    // after that does not show in the CRC. The span does not check its length, so the image must
    // be at least that long.
    uint16_t ExpectedCrc() const { return Crc16X25(std::span<const uint8_t>(image.data(), 0x3C000)); }

    QTemporaryDir dir;
    std::vector<uint8_t> image;
};

TEST_F(CliImage, PrintsBytesAndCrcOfAGoodFile) {
    CliRig rig;
    const CliRun run = rig.Run({"image", Path("fw.mot"), "--json"});
    ExpectPlainOutput(run);
    EXPECT_EQ(run.exitCode, 0);
    const QJsonObject json = run.Json();
    EXPECT_EQ(json[QStringLiteral("bytes")].toInteger(), static_cast<qint64>(image.size()));
    EXPECT_EQ(json[QStringLiteral("image_bytes_from_file")].toInteger(), static_cast<qint64>(image.size()));
    EXPECT_EQ(json[QStringLiteral("image_base")].toString(), QStringLiteral("erased"));
    // Four upper-case digits with leading zeros kept: a CRC of 0xA3F is expected as 0A3F.
    EXPECT_EQ(json[QStringLiteral("image_crc")].toString(),
              QStringLiteral("%1").arg(ExpectedCrc(), 4, 16, QLatin1Char('0')).toUpper());
    // With --json the log line and the result line go to stderr.
    EXPECT_EQ(run.ErrLines().first(), QStringLiteral("OK: Read ROM Data"));
}

TEST_F(CliImage, ABrokenRecordFailsTheImport) {
    QFile mot(Path("fw.mot"));
    ASSERT_TRUE(mot.open(QIODevice::ReadOnly));
    QByteArray text = mot.readAll();
    mot.close();
    // The match starts at the line break, so 20 further on is character 19 of the record, counted
    // from 0. Type, length and address take characters 0 to 11, so this is the second digit of the
    // fourth data byte.
    const qsizetype at = text.indexOf("\nS3") + 20;  // a data digit of the second record
    // The digit always changes and stays a hex digit. The record is still well formed, and only
    // its checksum can give it away.
    text[at] = text[at] == '0' ? '1' : '0';
    QFile broken(Path("broken.mot"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(text);
    broken.close();
    CliRig rig;
    const CliRun run = rig.Run({"image", Path("broken.mot")});
    ExpectPlainOutput(run);
    EXPECT_EQ(run.exitCode, 1);
    // The window's lines: the result and the record to fix.
    EXPECT_EQ(run.OutLines(), (QStringList{QStringLiteral("NG: Read ROM Data"),
                                           QStringLiteral("2行目: チェックサムが一致しません")}));
    // stderr names the same record in the file and line form, with lines counted from 1 as on
    // stdout.
    EXPECT_EQ(run.ErrLines(), QStringList{Path("broken.mot") + QStringLiteral(": line 2: bad checksum")});
}

TEST_F(CliImage, AnUpdateWritesTheGivenFile) {
    // The module starts with the older sample; the file carries the newer one.
    CliRig rig;
    SimProcess& sim = rig.AddSim(5);
    ASSERT_TRUE(sim.Started());
    const CliRun run = rig.Run(QStringList{"update", "--port", "COM5", "--image", Path("fw.mot"), "--json"} +
                               FastUpdateArgs());
    const QJsonObject report = sim.Stop();
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.Json()[QStringLiteral("image")].toString(), Path("fw.mot"));
    // Reading the file is reported as the first step of the update.
    EXPECT_EQ(
        run.Json()[QStringLiteral("steps")].toArray().first().toObject()[QStringLiteral("step")].toString(),
        QStringLiteral("image"));
    // This CRC comes from the simulator's flash, not from the tool, so it shows what was really
    // written.
    EXPECT_EQ(report[QStringLiteral("flash_crc")].toString(),
              QStringLiteral("%1").arg(ExpectedCrc(), 4, 16, QLatin1Char('0')).toUpper());
}

TEST(CliBoot, RunsMenuItemsInTheBootProgram) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(5);
    ASSERT_TRUE(sim.Started());
    const CliRun run = rig.Run({"boot", "--port", "COM5", "--enter-boot", "--reset-wait", "50", "bitrate",
                                "device-select", "status", "--json"});
    ExpectPlainOutput(run);
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    const QJsonArray items = run.Json()[QStringLiteral("items")].toArray();
    // Three items are named and --enter-boot adds one of its own, which makes 4. The size is fixed
    // first because the loop below would pass on an empty list.
    ASSERT_EQ(items.size(), 4);
    for (const auto& item : items)
        EXPECT_EQ(item.toObject()[QStringLiteral("result")].toString(), QStringLiteral("OK"));
    // An OK from the tool is not enough: the module must have received the commands behind the
    // items.
    const QJsonObject commands = sim.Stop()[QStringLiteral("commands")].toObject();
    for (const char* name : {"SetProgramMode", "BitRateMatch", "DeviceSelection"})
        EXPECT_TRUE(commands.contains(QLatin1String(name))) << name;
}

TEST(CliBoot, StopsAtTheFirstNg) {
    CliRig rig;
    ASSERT_TRUE(rig.AddSim(5).Started());
    // The module runs its reader firmware: the boot program's bit-rate matching gets no answer.
    const CliRun run = rig.Run({"boot", "--port", "COM5", "bitrate", "status", "--json"});
    ExpectPlainOutput(run);
    EXPECT_EQ(run.exitCode, 1);
    const QJsonArray items = run.Json()[QStringLiteral("items")].toArray();
    // The item after the failed one is still listed, marked as skipped, so the result accounts for
    // everything that was asked for.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].toObject()[QStringLiteral("result")].toString(), QStringLiteral("NG"));
    EXPECT_EQ(items[1].toObject()[QStringLiteral("result")].toString(), QStringLiteral("skipped"));
}

struct EepromCase {
    friend void PrintTo(const EepromCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    QStringList simArgs;
    const char* action;
    int exitCode;
};

class CliEeprom : public ::testing::TestWithParam<EepromCase> {};

TEST_P(CliEeprom, RunsTheMaintenanceCommand) {
    const EepromCase& c = GetParam();
    CliRig rig;
    ASSERT_TRUE(rig.AddSim(5, c.simArgs).Started());
    // A new directory for each case, so the files counted below come from this run alone.
    QTemporaryDir backups;
    const CliRun run =
        rig.Run({"eeprom", c.action, "--port", "COM5", "--backup-dir", backups.path(), "--json"});
    ExpectPlainOutput(run);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
    EXPECT_EQ(run.Json()[QStringLiteral("result")].toString(),
              c.exitCode ? QStringLiteral("NG") : QStringLiteral("OK"));
    // Holds for the refused restore as well: the module rejects the initialisation and the run
    // ends NG, but the backup file is already there. The comparison goes through QLatin1String
    // because comparing two char pointers would compare addresses.
    if (QLatin1String(c.action) == QLatin1String("restore")) {
        EXPECT_EQ(QDir(backups.path()).entryList(QDir::Files).size(), 1) << "the backup comes first, always";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Actions, CliEeprom,
    ::testing::Values(EepromCase{"Power", {}, "power", 0}, EepromCase{"Init", {}, "init", 0},
                      EepromCase{"InitRefused", {"--refuse-eeprom-init"}, "init", 1},
                      EepromCase{"FactoryRead", {}, "factory-read", 0},
                      EepromCase{"Restore", {}, "restore", 0},
                      EepromCase{"RestoreRefused", {"--refuse-eeprom-init"}, "restore", 1}),
    [](const auto& info) { return info.param.name; });

// A restore whose write-back went wrong is recovered from the backup file it always names.
TEST(CliEepromRestoreFrom, WritesTheBackupBackAfterTheSettingsWereLost) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(5);
    ASSERT_TRUE(sim.Started());
    // Opens the file anew on each call, as the simulator changes it between calls. A failed open
    // gives an empty array, so the first result is checked for being non-empty; two failed reads
    // would otherwise compare equal.
    const auto eeprom = [&] {
        QFile file(QDir(sim.StateDir()).filePath(QStringLiteral("eeprom.bin")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QTemporaryDir backups;
    const CliRun restore = rig.Run({"eeprom", "restore", "--port", "COM5", "--backup-dir", backups.path()});
    ASSERT_EQ(restore.exitCode, 0) << restore.err.constData();
    const QStringList files = QDir(backups.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString backup = QDir(backups.path()).filePath(files[0]);
    // The path is printed without --debug: it is all a user has when the write-back fails.
    EXPECT_TRUE(restore.out.contains(QStringLiteral("EEPROM BACKUP : %1").arg(backup).toUtf8()))
        << restore.out.constData();
    // Taken after the restore, this is the state that restore-from has to bring back.
    const QByteArray restored = eeprom();
    ASSERT_FALSE(restored.isEmpty());

    ASSERT_EQ(rig.Run({"eeprom", "init", "--port", "COM5"}).exitCode, 0);  // the user settings are gone
    // Makes sure the initialisation really changed the contents; if it had not, the last
    // comparison would pass with nothing written back.
    ASSERT_NE(eeprom(), restored);
    const CliRun back = rig.Run({"eeprom", "restore-from", backup, "--port", "COM5", "--json"});
    EXPECT_EQ(back.exitCode, 0) << back.err.constData();
    EXPECT_EQ(back.Json()[QStringLiteral("result")].toString(), QStringLiteral("OK"));
    EXPECT_EQ(eeprom(), restored);
}

// Another module's backup (its factory data, with the module's own serial and calibration, differ):
// refused with the reason before the EEPROM is initialised or written, and the module keeps its settings.
TEST(CliEepromRestoreFrom, AnotherModulesBackupIsRefusedBeforeAnythingIsWritten) {
    // Two modules that differ in serial number. The backup is made from the first and offered to
    // the second.
    CliRig rig;
    SimProcess& first = rig.AddSim(5, {"--serial", "1001"});
    SimProcess& second = rig.AddSim(6, {"--serial", "1002"});
    ASSERT_TRUE(first.Started() && second.Started());
    QTemporaryDir backups;
    ASSERT_EQ(rig.Run({"eeprom", "restore", "--port", "COM5", "--backup-dir", backups.path()}).exitCode, 0);
    const QStringList files = QDir(backups.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile eeprom(QDir(second.StateDir()).filePath(QStringLiteral("eeprom.bin")));
    ASSERT_TRUE(eeprom.open(QIODevice::ReadOnly));
    const QByteArray before = eeprom.readAll();
    // Closed so that opening it again below reads from the start and sees what the file holds
    // after the run.
    eeprom.close();

    const CliRun run = rig.Run(
        {"eeprom", "restore-from", QDir(backups.path()).filePath(files[0]), "--port", "COM6", "--json"});
    EXPECT_EQ(run.exitCode, 1) << run.err.constData();
    const QJsonObject json = run.Json();
    EXPECT_EQ(json[QStringLiteral("result")].toString(), QStringLiteral("NG"));
    EXPECT_EQ(json[QStringLiteral("failure_reason")].toString(), QStringLiteral("backup-mismatch"));
    const QString detail = json[QStringLiteral("failure_detail")].toString();
    EXPECT_TRUE(detail.contains(QLatin1String("another module's backup"))) << detail.toStdString();
    EXPECT_TRUE(detail.contains(QLatin1String("word 1"))) << detail.toStdString();
    ASSERT_TRUE(eeprom.open(QIODevice::ReadOnly));
    EXPECT_EQ(eeprom.readAll(), before) << "the EEPROM was changed";
    // Equal contents alone could also come from writing the same bytes back. The command list
    // rules that out, since neither an initialisation nor a write reached the module.
    const QJsonObject commands = second.Stop()[QStringLiteral("commands")].toObject();
    EXPECT_FALSE(commands.contains(QLatin1String("EepromInit"))) << "initialised";
    EXPECT_FALSE(commands.contains(QLatin1String("EepromWrite"))) << "written";
}

// stderr on a pseudo-terminal: the bar is drawn there, and taken away before the end.
TEST(CliProgressBar, IsDrawnOnATerminalOnly) {
    // Starts the tool without the rig, because its stderr has to be a terminal and not a pipe. The
    // test holds the master side, a thread collects what the tool draws, and stdout stays a pipe
    // for comparison.
    CliRig rig;
    // Paced wire at a fast boot-mode rate: the write lasts long enough for the bar to be drawn.
    ASSERT_TRUE(rig.AddSim(5, {}, true).Started());
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // Copied into a string at once, as ptsname returns a buffer that a later call may overwrite.
    const QString slave = QString::fromLocal8Bit(ptsname(master));
    // Held here until the tool has the terminal: a master whose terminal nobody has open reads as ended.
    const int held = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // Declared before the thread that fills it, so it outlives that thread even when a failed
    // check leaves the test early. It is read only after the join.
    QByteArray terminal;
    // Reads until the terminal's last holder has closed it and everything it wrote has been read (EIO).
    std::jthread reader([&](const std::stop_token& abandoned) {
        char buffer[4096];
        while (!abandoned.stop_requested()) {
            pollfd p{master, POLLIN, 0};
            // The 50 ms limit lets the loop look at the stop request regularly. On an early return
            // the jthread asks for the stop and joins, and a blocking read could hang there.
            if (poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) {
                terminal.append(buffer, n);
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
    });
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VK6_COM_DIR"), rig.ComDir());
    // Set here so that the bar does not depend on the terminal type of whoever runs the tests.
    env.insert(QStringLiteral("TERM"), QStringLiteral("xterm"));
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(slave);
    // The default reset wait: the paced module takes its time to restart. Re-write mode: the paced
    // reader-firmware replies are not what this test is about.
    process.start(QStringLiteral(VK6CLI_EXECUTABLE),
                  {"update", "--rewrite", "--port", "COM5", "--bitrate", "1000000"});
    process.waitForStarted();
    // The tool has the terminal open by now. This copy must go before the join: while it stays
    // open the master never reads as ended, and the reader would go on waiting.
    close(held);
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray out = process.readAllStandardOutput();
    // Waits for the last output and ends the thread's use of the buffer before the checks read it.
    reader.join();
    close(master);
    EXPECT_EQ(process.exitCode(), 0);
    // The escape sequence that clears a line, which a terminal gets when the bar is wiped.
    EXPECT_TRUE(terminal.contains("\x1b[2K")) << terminal.constData();
    EXPECT_TRUE(terminal.contains("%")) << terminal.constData();
    EXPECT_TRUE(terminal.contains("page ")) << terminal.constData();
    // stdout was a pipe: no control characters there, whatever stderr was.
    EXPECT_EQ(ControlCharacters(out), QString());
}

}  // namespace
