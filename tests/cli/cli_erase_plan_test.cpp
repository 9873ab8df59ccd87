// The erase series follows the chip's block layout for the ROM size in force, end to end against vk6sim
// carrying that chip: a 512K RX630 is erased down to its ROM start and written whole, a 256K one gets no
// block it does not have, and a ROM size the chip does not come with is refused before any port opens.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "sim/sample_firmware.h"
#include "tests/cli/cli_rig.h"

using namespace clitest;

namespace {

constexpr int kCom = 7;

// The newer sample at the top of a ROM of romBytes, the ROM below it filled with the sample's lower part,
// so that every block the update erases holds data to write.
std::vector<uint8_t> ImageForRom(uint32_t romBytes) {
    const std::vector<uint8_t> sample = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionNew);
    std::vector<uint8_t> image(romBytes, 0xFF);
    const size_t below = romBytes - sample.size();
    std::copy(sample.begin(), sample.end(), image.begin() + static_cast<std::ptrdiff_t>(below));
    std::copy_n(sample.begin(), std::min(below, sample.size()), image.begin());
    return image;
}

// The image as srec_cat (not our code) writes it, as Motorola S3 records.
QString MotorolaFile(const QTemporaryDir& dir, const std::vector<uint8_t>& image, uint32_t romStart) {
    const QString bin = dir.filePath(QStringLiteral("fw.bin"));
    QFile file(bin);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
    file.close();
    const QString mot = dir.filePath(QStringLiteral("fw.mot"));
    QProcess srecCat;
    srecCat.start(QStringLiteral("srec_cat"),
                  {bin, "-binary", "-offset", QString::number(romStart), "-o", mot, "-motorola"});
    EXPECT_TRUE(srecCat.waitForFinished(30000));
    EXPECT_EQ(srecCat.exitCode(), 0) << srecCat.readAllStandardError().constData();
    return mot;
}

struct RomCase {
    const char* name;
    const char* cpu;
    const char* romSize;
    uint32_t romBytes;
    int blocks;  // numbered blocks 4 and up to ROM start
};

class CliErasePlan : public ::testing::TestWithParam<RomCase> {};

TEST_P(CliErasePlan, EveryBlockDownToRomStartAndNoOther) {
    const RomCase& c = GetParam();
    CliRig rig;
    QTemporaryDir dir;
    const std::vector<uint8_t> image = ImageForRom(c.romBytes);
    const uint32_t romStart = static_cast<uint32_t>(0x100000000ull - c.romBytes);
    const QString mot = MotorolaFile(dir, image, romStart);
    SimProcess& sim = rig.AddSim(kCom, {"--cpu", c.cpu, "--rom-size", c.romSize});
    ASSERT_TRUE(sim.Started());

    const CliRun run = rig.Run(QStringList{"update", "--port", "COM7", "--cpu", c.cpu, "--rom-size",
                                           c.romSize, "--image", mot, "--json"} +
                               FastUpdateArgs());
    const QJsonObject report = sim.Stop();
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.Json()[QStringLiteral("result")].toString(), QStringLiteral("OK"));
    EXPECT_EQ(Commands(report, "BlockErasure"), c.blocks);
    EXPECT_EQ(Commands(report, "EraseEnd"), 1);
    EXPECT_EQ(report[QStringLiteral("violation_count")].toInt(), 0);
    const QByteArray flash = sim.Flash();
    ASSERT_EQ(flash.size(), static_cast<qsizetype>(c.romBytes));
    const qsizetype written = static_cast<qsizetype>(c.romBytes) - 16384;
    EXPECT_EQ(flash.first(written), QByteArray(reinterpret_cast<const char*>(image.data()), written));
}

INSTANTIATE_TEST_SUITE_P(Chips, CliErasePlan,
                         ::testing::Values(RomCase{"RX630at256K", "RX630", "256K", 256u << 10, 18},
                                           RomCase{"RX630at512K", "RX630", "512K", 512u << 10, 34},
                                           RomCase{"RX63Tat512K", "RX63T", "512K", 512u << 10, 34}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CliErasePlan, ARomSizeTheChipDoesNotComeWithIsRefusedBeforeAnyPortOpens) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(kCom, {"--cpu", "RX63T", "--rom-size", "1M"});
    ASSERT_TRUE(sim.Started());
    const CliRun run =
        rig.Run(QStringList{"update", "--port", "COM7", "--cpu", "RX63T", "--rom-size", "1M", "--json"} +
                FastUpdateArgs());
    const QJsonObject report = sim.Stop();
    EXPECT_EQ(run.exitCode, 1) << run.err.constData();
    EXPECT_EQ(run.Json()[QStringLiteral("failure_reason")].toString(), QStringLiteral("rom-size-unmapped"));
    EXPECT_TRUE(run.Json()[QStringLiteral("failure_detail")].toString().contains(QStringLiteral("FFF00000")));
    EXPECT_EQ(report[QStringLiteral("bytes_received")].toInt(), 0) << "nothing was sent";
}

}  // namespace
