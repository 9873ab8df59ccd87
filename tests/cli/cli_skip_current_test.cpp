// --skip-if-current: a module that already holds the image is only restarted; any other is updated as usual.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <array>

#include "cli/options.h"
#include "sim/sample_firmware.h"
#include "tests/cli/cli_rig.h"

using namespace clitest;

namespace {

// The runs below spell this port out as "COM6" in their arguments, so a change here has to be made
// there too; otherwise the tool looks for a port the simulator is not on.
constexpr int kCom = 6;

}  // namespace

TEST(CliSkipIfCurrent, AnUpToDateModuleGetsNoEraseOrProgramFrame) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(kCom);
    ASSERT_TRUE(sim.Started());
    const QStringList args = QStringList{QStringLiteral("update")} + FastUpdateArgs() +
                             QStringList{"--port", "COM6", "--skip-if-current", "--json"};

    // The module holds the older sample: its checksum differs, so the run updates it as usual.
    const CliRun first = rig.Run(args);
    ASSERT_EQ(first.exitCode, 0) << first.err.constData();
    EXPECT_EQ(first.Json()[QStringLiteral("skipped")], QJsonValue(false));
    EXPECT_TRUE(StepNames(first.Json()).contains(QStringLiteral("write")));
    const QJsonObject written = sim.PowerCycle();
    EXPECT_GT(Commands(written, "Program256Bytes"), 0);
    const QByteArray flash = sim.Flash();

    // Now it is current: restarted and its version read, nothing erased or written.
    const CliRun second = rig.Run(args);
    ASSERT_EQ(second.exitCode, 0) << second.err.constData();
    const QJsonObject json = second.Json();
    EXPECT_EQ(json[QStringLiteral("result")].toString(), QStringLiteral("OK"));
    EXPECT_EQ(json[QStringLiteral("skipped")], QJsonValue(true));
    EXPECT_EQ(json[QStringLiteral("rom_version_after")], first.Json()[QStringLiteral("rom_version_after")]);
    const QStringList steps = StepNames(json);
    EXPECT_TRUE(steps.contains(QStringLiteral("current-check")));
    for (const char* step : {"erase", "write", "verify"})
        EXPECT_FALSE(steps.contains(QLatin1String(step))) << step;
    EXPECT_TRUE(second.err.contains("ファームウェアは最新です")) << second.err.constData();

    const QJsonObject report = sim.Stop();
    for (const char* frame : {"ErasureSelection", "BlockErasure", "BlockErasureByAddress",
                              "UserAreaProgrammingSelection", "Program256Bytes"})
        EXPECT_EQ(Commands(report, frame), 0) << frame;
    EXPECT_EQ(Commands(report, "Checksum"), 1);
    EXPECT_EQ(Commands(report, "Restart"), 1);
    EXPECT_EQ(sim.Flash(), flash);
}

// A parser's refusal: exit status 2 before any port opens.
TEST(CliSkipIfCurrent, OnlyForUpdate) {
    const ParseResult parsed =
        ParseCommandLine({QStringLiteral("scan"), QStringLiteral("--skip-if-current")});
    EXPECT_FALSE(parsed.options);
    EXPECT_TRUE(parsed.error.contains(QLatin1String("--skip-if-current: only for update")))
        << parsed.error.toStdString();
}

namespace {

// The embedded (newer) sample with differences XORed in at the offsets: each 11 08 01 is the CRC-16's own
// polynomial, so the CRC does not change.
QString ModuleFirmware(const QTemporaryDir& dir, std::initializer_list<size_t> offsets,
                       std::vector<uint8_t> image = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionNew)) {
    // XOR with a multiple of the polynomial leaves the CRC remainder unchanged whatever the bytes
    // were. Each offset needs two more bytes after it within the image, as nothing checks the
    // range. The image is a by-value parameter, so the caller's copy stays unflipped.
    for (const size_t at : offsets) {
        image[at] ^= 0x11;
        image[at + 1] ^= 0x08;
        image[at + 2] ^= 0x01;
    }
    const QString path = dir.filePath(QStringLiteral("module.bin"));
    QFile file(path);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
    return path;
}

QByteArray NewSampleBelowTheTop() {
    const auto sample = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionNew);
    // Copies the first 0x3C000 bytes (240 KiB), so the result outlives the local sample; whatever
    // lies above that offset is left out of the comparisons.
    return QByteArray(reinterpret_cast<const char*>(sample.data()), 0x3C000);
}

}  // namespace

// Three bytes off, the same CRC: the user-area sum tells, and the module is updated after all.
TEST(CliSkipIfCurrent, AFlashThatOnlyKeepsTheCrcIsNotCurrent) {
    QTemporaryDir dir;
    const QString firmware = ModuleFirmware(dir, {0x100});
    CliRig rig;
    SimProcess& sim = rig.AddSim(kCom, {"--firmware", firmware});
    ASSERT_TRUE(sim.Started());
    ASSERT_NE(sim.Flash().first(0x3C000), NewSampleBelowTheTop());
    const CliRun run = rig.Run(QStringList{"update"} + FastUpdateArgs() +
                               QStringList{"--port", "COM6", "--skip-if-current", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.Json()[QStringLiteral("skipped")], QJsonValue(false));
    EXPECT_TRUE(StepNames(run.Json()).contains(QStringLiteral("write")));
    EXPECT_TRUE(run.err.contains("CRC は一致しましたが")) << run.err.constData();
    sim.Stop();
    EXPECT_EQ(sim.Flash().first(0x3C000), NewSampleBelowTheTop());
}

// Two such differences whose byte-sum changes cancel: the CRC and the sum agree, only a read-back tells.
TEST(CliSkipIfCurrent, WithReadBackEveryPageMustMatchBeforeASkip) {
    // Bytes 00 00 00 at one place and 11 08 01 at another: flipping both moves the sum by +26 and -26.
    std::vector<uint8_t> planted = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionNew);
    const size_t a = 0x200;
    const size_t b = 0x300;
    for (size_t k = 0; k < 3; ++k) {
        planted[a + k] = 0x00;
        planted[b + k] = std::array<uint8_t, 3>{0x11, 0x08, 0x01}[k];
    }
    QTemporaryDir dir;
    // This is what the flash must hold at the end; the module starts from the same bytes with both
    // places flipped.
    const std::vector<uint8_t> image = planted;
    const QString imageBin = dir.filePath(QStringLiteral("image.bin"));
    {
        // The inner block closes the file, which flushes it before srec_cat reads it.
        QFile file(imageBin);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
    }
    const QString mot = dir.filePath(QStringLiteral("image.mot"));
    QProcess srecCat;
    // The offset puts byte 0 at 0xFFFC0000, so the difference at index 0x200 lies at address
    // 0xFFFC0200.
    srecCat.start(QStringLiteral("srec_cat"),
                  {imageBin, "-binary", "-offset", QString::number(0xFFFC0000u), "-o", mot, "-motorola"});
    // Also false when srec_cat could not be started, so a machine without it fails here.
    ASSERT_TRUE(srecCat.waitForFinished(30000));
    ASSERT_EQ(srecCat.exitCode(), 0);
    // At a, 00 00 00 becomes 11 08 01 (sum 0 to 26); at b, 11 08 01 becomes 00 00 00 (26 to 0).
    const QString firmware = ModuleFirmware(dir, {a, b}, planted);

    CliRig rig;
    SimProcess& sim = rig.AddSim(kCom, {"--firmware", firmware});
    ASSERT_TRUE(sim.Started());
    const CliRun run = rig.Run(
        QStringList{"update"} + FastUpdateArgs() +
        QStringList{"--port", "COM6", "--image", mot, "--skip-if-current", "--verify", "readback", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.Json()[QStringLiteral("skipped")], QJsonValue(false));
    const QJsonObject report = sim.Stop();
    // The count covers the whole run, so it does not tell when the reads happened; the skipped
    // flag above is what shows the mismatch was noticed.
    EXPECT_GT(Commands(report, "MemoryRead"), 0);
    EXPECT_EQ(sim.Flash().first(0x3C000), QByteArray(reinterpret_cast<const char*>(image.data()), 0x3C000));
}
