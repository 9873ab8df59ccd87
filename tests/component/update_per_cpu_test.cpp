// One whole update per CPU kind against the simulated R/W carrying that chip: the image for the kind's ROM
// map imported from a Motorola file, then the whole run to OK over the real serial stack. The frames the
// module saw are checked against what the boot protocol of that chip asks for, written out here by hand
// rather than taken from the tool's own table.
#include <gtest/gtest.h>

#include <QFile>

#include "sim/sample_firmware.h"
#include "tests/support/sim_update_rig.h"
#include "writer/writer_settings.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kRomEnd = 0xFFFFFFFFu;

Bytes Frame(uint8_t command, const Bytes& data) {
    Bytes frame = {command, static_cast<uint8_t>(data.size())};
    frame.insert(frame.end(), data.begin(), data.end());
    uint8_t sum = 0;
    for (uint8_t b : frame) sum = static_cast<uint8_t>(sum + b);
    frame.push_back(static_cast<uint8_t>(-sum));
    return frame;
}

QString Hex(const Bytes& bytes) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
            .toHex(' '));
}

Bytes Be32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

// RX231: 2 KB blocks by address, from the highest below the top 16 KB down to ROM start, then ROM end.
std::vector<Bytes> EraseByAddress(uint32_t romStart) {
    std::vector<Bytes> frames;
    const uint32_t top = 0xFFFFB800u;
    for (uint32_t k = 0; k <= (top - romStart) / 0x800; ++k)
        frames.push_back(Frame(0x59, Be32(top - k * 0x800)));
    frames.push_back(Frame(0x59, Be32(kRomEnd)));
    return frames;
}

// RX630/RX63T: blocks 4 to `last` by number (0-3 are the top 16 KB), then block 0xFF.
std::vector<Bytes> EraseByNumber(uint8_t last) {
    std::vector<Bytes> frames;
    for (uint8_t b = 4; b <= last; ++b) frames.push_back(Frame(0x58, {b}));
    frames.push_back(Frame(0x58, {0xFF}));
    return frames;
}

// The sample firmware laid out for a ROM of `romBytes`: the sample at the top, the ROM below it filled with
// the sample's own lower part, so that every erase block the update must clear holds data.
Bytes ImageForRom(const char* version, uint32_t romBytes) {
    const Bytes sample = vk6sim::MakeSampleFirmware(version);
    Bytes image(romBytes, 0xFF);
    const size_t below = romBytes - sample.size();
    std::copy(sample.begin(), sample.end(), image.begin() + static_cast<std::ptrdiff_t>(below));
    std::copy_n(sample.begin(), std::min(below, sample.size()), image.begin());
    return image;
}

// Motorola S3 records of every 32-byte line that is not blank.
QByteArray MotorolaFile(const Bytes& image, uint32_t romStart) {
    QByteArray text = "S00600004844521B\r\n";
    for (size_t at = 0; at < image.size(); at += 32) {
        const auto begin = image.begin() + static_cast<std::ptrdiff_t>(at);
        if (std::all_of(begin, begin + 32, [](uint8_t b) { return b == 0xFF; })) continue;
        Bytes record = {static_cast<uint8_t>(4 + 32 + 1)};
        const Bytes address = Be32(romStart + static_cast<uint32_t>(at));
        record.insert(record.end(), address.begin(), address.end());
        record.insert(record.end(), begin, begin + 32);
        uint8_t sum = 0;
        for (uint8_t b : record) sum = static_cast<uint8_t>(sum + b);
        record.push_back(static_cast<uint8_t>(~sum));
        text +=
            "S3" +
            QByteArray(reinterpret_cast<const char*>(record.data()), static_cast<qsizetype>(record.size()))
                .toHex()
                .toUpper() +
            "\r\n";
    }
    return text + "S70500000000FA\r\n";
}

struct CpuRow {
    const char* name;
    int32_t cpuKind;  // as the settings store it
    vk6sim::CpuKind simCpu;
    int32_t romSizeIndex;
    uint32_t romStart;
    bool selectsClockMode;
    Bytes newBitRate;  // with the default settings: 115200 bit/s, 13.56 MHz, ratios 4 and 2
    std::vector<Bytes> erase;
};

void PrintTo(const CpuRow& row, std::ostream* os) {
    *os << row.name;
}

const Bytes kInternalClockBitRate = Frame(0x3F, {0x04, 0x80, 0x00, 0x00, 0x02, 0x02, 0x01});
const Bytes kInputClockBitRate = {0x3F, 0x07, 0x04, 0x80, 0x05, 0x4C, 0x02, 0x04, 0x02, 0xDD};

class UpdatePerCpu : public ::testing::TestWithParam<CpuRow> {};

TEST_P(UpdatePerCpu, WritesTheImageWithTheChipsOwnSequence) {
    const CpuRow& row = GetParam();
    const uint32_t romBytes = kRomEnd - row.romStart + 1;
    vk6sim::SimConfig config;
    config.cpu = row.simCpu;
    config.romSize = romBytes;
    config.firmware = ImageForRom(vk6sim::kSampleVersionOld, romBytes);
    SimUpdateRig rig(config);

    rig.settings.block.cpuKind = row.cpuKind;
    rig.settings.block.romSizeIndex = row.romSizeIndex;
    rig.controller->CopyBlock(rig.settings.block);
    rig.controller->SetTargetMap(row.cpuKind, row.romSizeIndex);
    rig.image = ImageForRom(vk6sim::kSampleVersionNew, romBytes);
    QFile file(rig.dir.filePath(QStringLiteral("firmware.mot")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(MotorolaFile(rig.image, row.romStart));
    file.close();
    ASSERT_EQ(rig.controller->ImportImageFile(file.fileName()), 1);

    const UpdateOutcome outcome = rig.Update();
    EXPECT_TRUE(outcome.ok) << rig.log.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rig.sim->romStart(), row.romStart);
    EXPECT_TRUE(rig.FlashBelowCrcEndEqualsImage());
    EXPECT_EQ(rig.sim->romVersion(), std::optional<std::string>(vk6sim::kSampleVersionNew));
    EXPECT_TRUE(rig.sim->stats().violations.empty());

    QStringList erase;
    QString newBitRate;
    for (const auto& frame : rig.sim->frameLog()) {
        if (frame.name == "BlockErasure" || frame.name == "BlockErasureByAddress" || frame.name == "EraseEnd")
            erase.append(Hex(frame.bytes));
        if (frame.name == "NewBitRateSelection") newBitRate = Hex(frame.bytes);
    }
    QStringList expectedErase;
    for (const Bytes& frame : row.erase) expectedErase.append(Hex(frame));
    EXPECT_EQ(erase, expectedErase);
    EXPECT_EQ(newBitRate, Hex(row.newBitRate));
    EXPECT_EQ(rig.Count("ClockModeInquiry"), row.selectsClockMode ? 1u : 0u);
    EXPECT_EQ(rig.Count("ClockModeSelection"), row.selectsClockMode ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    CpuKinds, UpdatePerCpu,
    ::testing::Values(CpuRow{"RX231", cpu_kind::kRX231, vk6sim::CpuKind::Rx231, 11, 0xFFFC0000u, false,
                             kInternalClockBitRate, EraseByAddress(0xFFFC0000u)},
                      // The address plan follows the ROM size down to ROM start.
                      CpuRow{"RX231at512K", cpu_kind::kRX231, vk6sim::CpuKind::Rx231, 14, 0xFFF80000u, false,
                             kInternalClockBitRate, EraseByAddress(0xFFF80000u)},
                      // Numbered blocks from the top down: 0-7 of 4 KB, then 16 KB (8-37), 32 KB (38-53)
                      // and 64 KB (54-69); the series runs from block 4 down to ROM start.
                      CpuRow{"RX630", cpu_kind::kRX630, vk6sim::CpuKind::Rx630, 13, 0xFFFA0000u, true,
                             kInputClockBitRate, EraseByNumber(29)},
                      CpuRow{"RX630at256K", cpu_kind::kRX630, vk6sim::CpuKind::Rx630, 11, 0xFFFC0000u, true,
                             kInputClockBitRate, EraseByNumber(21)},
                      CpuRow{"RX630at512K", cpu_kind::kRX630, vk6sim::CpuKind::Rx630, 14, 0xFFF80000u, true,
                             kInputClockBitRate, EraseByNumber(37)},
                      CpuRow{"RX630at1_5M", cpu_kind::kRX630, vk6sim::CpuKind::Rx630, 17, 0xFFE80000u, true,
                             kInputClockBitRate, EraseByNumber(61)},
                      CpuRow{"RX63T", cpu_kind::kRX63T, vk6sim::CpuKind::Rx63T, 13, 0xFFFA0000u, true,
                             kInputClockBitRate, EraseByNumber(29)},
                      CpuRow{"RX63Tat512K", cpu_kind::kRX63T, vk6sim::CpuKind::Rx63T, 14, 0xFFF80000u, true,
                             kInputClockBitRate, EraseByNumber(37)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
