// Import of Intel HEX and Motorola files: hand-made lines for the rules, files made by binutils and
// srecord for real-world shape.
#include "image_import.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "controller_fixture.h"
#include "crc16.h"

namespace {

const TargetMap kDefaultMap = TargetMapFor(5, 11);  // 0xFFFC0000-0xFFFFFFFF

// An S3 record with its checksum.
QString S3(uint32_t address, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> body{static_cast<uint8_t>(data.size() + 5), static_cast<uint8_t>(address >> 24),
                              static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 8),
                              static_cast<uint8_t>(address)};
    body.insert(body.end(), data.begin(), data.end());
    uint32_t sum = 0;
    QString line = QStringLiteral("S3");
    for (const uint8_t b : body) {
        sum += b;
        line += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
    return line + QStringLiteral("%1").arg(0xFF - (sum & 0xFF), 2, 16, QLatin1Char('0')).toUpper();
}

TEST(HexFieldValue, DigitsNonDigitsAndAbsentPositions) {
    const struct {
        const char* line;
        int position, length;
        uint32_t expected;
    } cases[] = {
        {":10FF00", 2, 2, 0x10}, {":1G", 2, 2, 0x10}, {"abcdef", 1, 6, 0xABCDEF},     {"AB", 5, 2, 0},
        {"AB", 1, 4, 0xAB},      {"", 1, 8, 0},       {"FFFFFFFF", 1, 8, 0xFFFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexFieldValue(QString::fromLatin1(c.line), c.position, c.length), c.expected) << c.line;
}

TEST(MotorolaImport, RecordsLandAtTheirOffsetsAndTheRestIsErased) {
    std::vector<uint8_t> image(262144, 0x00);
    const QStringList lines = {QStringLiteral("S00600004844521B"), S3(0xFFFC0000, {1, 2, 3, 4}),
                               S3(0xFFFFBFF0, {'V', 'K', '6'}), QStringLiteral("S70500000000FA")};
    const auto outcome = ImportMotorolaLines(lines, kDefaultMap, image);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.total, 7u);
    EXPECT_EQ(image[0], 1);
    EXPECT_EQ(image[3], 4);
    EXPECT_EQ(image[4], 0xFF);
    EXPECT_EQ(image[0x3BFF0], 'V');
}

TEST(MotorolaImport, RuleCases) {
    const struct {
        const char* name;
        QStringList lines;
        bool ok, rangeError;
        uint64_t total;
    } cases[] = {
        {"S3 in the ignored window", {S3(0x000FFF00, {1})}, true, false, 0},
        {"S2 without S3 is below the ROM", {QStringLiteral("S2060000000000F9")}, false, true, 0},
        {"bad checksum: every line parsed, then wiped",
         {S3(0xFFFC0000, {1}), S3(0xFFFC0010, {2}).chopped(2) + QStringLiteral("00"), S3(0xFFFC0020, {3})},
         false,
         false,
         2},
        {"range error stops reading", {S3(0x00001000, {1}), S3(0xFFFC0000, {1})}, false, true, 0},
        {"no data records", {QStringLiteral("S00600004844521B")}, true, false, 0},
        {"S2 after S3 takes its top byte",
         {S3(0xFFFC0000, {1}), QStringLiteral("S205FC0100AA53")},
         true,
         false,
         2},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> image(262144, 0x00);
        const auto outcome = ImportMotorolaLines(c.lines, kDefaultMap, image);
        EXPECT_EQ(outcome.ok, c.ok) << c.name;
        EXPECT_EQ(outcome.rangeError, c.rangeError) << c.name;
        EXPECT_EQ(outcome.total, c.total) << c.name;
        if (!c.ok) {
            EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](uint8_t b) { return b == 0xFF; }))
                << c.name;
        }
    }
}

TEST(MotorolaImport, SizesTheImageToTheCurrentRom) {
    std::vector<uint8_t> image(262144, 0x00);  // loaded under 256K, then the ROM size became 512K
    const auto outcome = ImportMotorolaLines({S3(0xFFF80000, {0x5A})}, TargetMapFor(5, 14), image);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(image.size(), 512u * 1024);
    EXPECT_EQ(image[0], 0x5A);
}

TEST(MotorolaImport, ARecordStartingInsideTheRomMayRunPastItsEnd) {
    // Only the start address is tested, so the image grows; the update then refuses the image because
    // its length no longer matches the ROM range.
    std::vector<uint8_t> image;
    const auto outcome =
        ImportMotorolaLines({S3(0xFFFFFFF8, std::vector<uint8_t>(16, 0xA5))}, kDefaultMap, image);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.total, 16u);
    ASSERT_EQ(image.size(), 262144u + 8);
    EXPECT_EQ(image[262144 - 8], 0xA5);
    EXPECT_EQ(image.back(), 0xA5);
}

TEST(IntelImport, RuleCases) {
    const struct {
        const char* name;
        QStringList lines;
        bool ok, rangeError;
        uint64_t total;
    } cases[] = {
        {"linear base 04 puts data in the ROM",
         {":02000004FFFCFF", ":02000000A1B2AB", ":00000001FF"},
         true,
         false,
         2},
        {"no base record: below the ROM", {":02000000A1B2AB"}, false, true, 0},
        {"segment base 02 x 16 is still far below", {":020000020FFFEE", ":02000000A1B2AB"}, false, true, 0},
        {"ignored window via the segment base", {":02000002FFF00D", ":02000000A1B2AB"}, true, false, 0},
        {"count above 128 is ignored", {":81000000"}, true, false, 0},
        {"blank line is a data record at the base", {QString()}, false, true, 0},
        {"bad checksum wipes", {":02000004FFFCFF", ":02000000A1B2AC"}, false, false, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> image(262144, 0x77);
        const auto outcome = ImportIntelHexLines(c.lines, kDefaultMap, image);
        EXPECT_EQ(outcome.ok, c.ok) << c.name;
        EXPECT_EQ(outcome.rangeError, c.rangeError) << c.name;
        EXPECT_EQ(outcome.total, c.total) << c.name;
        const uint8_t expected = c.ok ? 0x77 : 0x00;  // Intel keeps uncovered bytes, wipes to 0x00 on failure
        EXPECT_EQ(image[100], expected) << c.name;
    }
}

// Files from tools that are not ours.
class ForeignFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        firmware_.resize(262144);
        uint32_t x = 12345;
        for (size_t i = 0; i < firmware_.size(); ++i) {
            x = x * 1103515245u + 12345u;
            firmware_[i] =
                (i / 4096) % 3 == 0 ? 0xFF : static_cast<uint8_t>(x >> 24);  // blank runs between code
        }
        QFile bin(Path("fw.bin"));
        ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
        bin.write(reinterpret_cast<const char*>(firmware_.data()), static_cast<qint64>(firmware_.size()));
    }
    QString Path(const char* name) const { return QDir(dir_.path()).filePath(QLatin1String(name)); }
    void Run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForFinished(60000)) << program.toStdString() << " did not run";
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
    QTemporaryDir dir_;
    std::vector<uint8_t> firmware_;
};

TEST_F(ForeignFiles, ObjcopyAndSrecCatFilesImportByteForByte) {
    Run(QStringLiteral("objcopy"), {"-I", "binary", "-O", "srec", "--srec-forceS3", "--change-addresses",
                                    "0xFFFC0000", Path("fw.bin"), Path("objcopy.mot")});
    Run(QStringLiteral("objcopy"), {"-I", "binary", "-O", "ihex", "--change-addresses", "0xFFFC0000",
                                    Path("fw.bin"), Path("objcopy.hex")});
    Run(QStringLiteral("srec_cat"),
        {Path("fw.bin"), "-binary", "-offset", "0xFFFC0000", "-o", Path("srec.mot"), "-motorola"});
    Run(QStringLiteral("srec_cat"),
        {Path("fw.bin"), "-binary", "-offset", "0xFFFC0000", "-o", Path("srec_cat.hex"), "-intel"});
    QFile::rename(Path("srec_cat.hex"), Path("lower.hex"));
    for (const char* name : {"objcopy.mot", "objcopy.hex", "srec.mot", "lower.hex"}) {
        ScriptedController s;
        s.controller->DebugDisplay = true;
        std::fill(s.controller->FirmwareImage.begin(), s.controller->FirmwareImage.end(), 0x00);
        EXPECT_EQ(s.controller->ImportImageFile(Path(name)), 1) << name;
        EXPECT_TRUE(s.controller->ImagePresent);
        EXPECT_EQ(s.controller->FirmwareImage, firmware_) << name;
        const uint16_t crc = Crc16X25(std::span<const uint8_t>(firmware_.data(), 0x3C000));
        EXPECT_EQ(s.log.lines,
                  (QStringList{QStringLiteral("プログラムデータ読み込み終了[262144Bytes]"),
                               QStringLiteral("CRC: %1").arg(crc, 4, 16, QLatin1Char('0')).toUpper()}))
            << name;
    }
}

TEST_F(ForeignFiles, ControllerOutcomes) {
    QFile bad(Path("bad.Mot"));  // mixed-case extension
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write((S3(0x00001000, {1}) + QStringLiteral("\r\n")).toLatin1());
    bad.close();
    ScriptedController s;
    s.controller->ImagePresent = true;
    EXPECT_EQ(s.controller->ImportImageFile(Path("bad.Mot")), 0);
    EXPECT_FALSE(s.controller->ImagePresent);
    ASSERT_EQ(s.host.messages.size(), 1u);
    EXPECT_EQ(s.host.messages[0].first, QStringLiteral("データが、範囲外です！！"));

    // An unknown extension and an unreadable file change nothing.
    s.controller->ImagePresent = true;
    s.controller->FirmwareImage.assign(262144, 0x42);
    EXPECT_EQ(s.controller->ImportImageFile(Path("fw.bin")), 0);
    QString error;
    EXPECT_EQ(s.controller->ImportImageFile(Path("missing.hex"), &error), 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(s.controller->ImagePresent);
    EXPECT_EQ(s.controller->FirmwareImage[7], 0x42);
}

}  // namespace
