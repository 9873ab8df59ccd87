// Import of Intel HEX and Motorola files: hand-made lines for the rules, files made by binutils and
// srecord for real-world shape.
#include "writer/image_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "tests/support/controller_fixture.h"
#include "writer/crc16.h"
#include "writer/image_checks.h"
#include "writer/regular_file.h"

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

// An Intel HEX record of any type with its checksum.
QString Intel(uint8_t type, uint16_t offset, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> body{static_cast<uint8_t>(data.size()), static_cast<uint8_t>(offset >> 8),
                              static_cast<uint8_t>(offset), type};
    body.insert(body.end(), data.begin(), data.end());
    uint32_t sum = 0;
    QString line = QStringLiteral(":");
    for (const uint8_t b : body) {
        sum += b;
        line += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
    return line + QStringLiteral("%1").arg((256 - sum % 256) % 256, 2, 16, QLatin1Char('0')).toUpper();
}

std::vector<uint8_t> Ramp(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + seed);
    return bytes;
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
        // A count of 129 is a record like any other now: this one lacks its data, so its checksum fails.
        {"count above 128 is read", {":81000000"}, false, false, 0},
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

TEST(IntelImport, RecordsOfUpTo255BytesLandWhereTheySay) {
    // Tools write long records when asked (srec_cat -Output_Block_Size 255); each must land in full.
    const std::vector<uint8_t> long1 = Ramp(255, 1), long2 = Ramp(200, 7), short1 = Ramp(16, 3);
    const QStringList lines = {Intel(0x04, 0, {0xFF, 0xFC}), Intel(0x00, 0x0000, long1),
                               Intel(0x00, 0x00FF, long2), Intel(0x00, 0x1000, short1),
                               QStringLiteral(":00000001FF")};
    std::vector<uint8_t> image(262144, 0xFF);
    const auto outcome = ImportIntelHexLines(lines, kDefaultMap, image);
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.total, 255u + 200 + 16);
    EXPECT_TRUE(std::equal(long1.begin(), long1.end(), image.begin()));
    EXPECT_TRUE(std::equal(long2.begin(), long2.end(), image.begin() + 0xFF));
    EXPECT_TRUE(std::equal(short1.begin(), short1.end(), image.begin() + 0x1000));
    EXPECT_EQ(image[0xFF + 200], 0xFF);

    // The same long record with one data digit changed fails on its checksum, not silently.
    QString broken = Intel(0x00, 0x0000, long1);
    broken[200] = broken[200] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    const auto bad = ImportIntelHexLines({Intel(0x04, 0, {0xFF, 0xFC}), broken}, kDefaultMap, image);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.failure, ImportOutcome::Failure::BadChecksum);
    EXPECT_EQ(bad.failureLine, 2);
}

TEST(ImportText, SplitsLinesAsATextFileReadsThem) {
    // The lines a text reader gives: CR LF, CR and LF each end a line; a break at the very end ends the last.
    const auto reference = [](QString text) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QStringList lines = text.split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    };
    const QString base = Intel(0x04, 0, {0xFF, 0xFC}), data = Intel(0x00, 0x10, {0xA1, 0xB2});
    const QString texts[] = {
        base + "\r\n" + data + "\r\n",
        base + "\r" + data,
        base + "\n\n" + data + "\n",  // a blank line inside the ROM: a record of no data
        "\r\n" + base + "\n" + data,  // a blank line before any base: below the ROM, line 1
        base + "\r\r\n" + data.chopped(2) + "00\n\n",
        QString(),
        QStringLiteral("\n"),
    };
    for (const QString& text : texts) {
        std::vector<uint8_t> fromText(262144, 0x77), fromLines(262144, 0x77);
        const auto a = ImportIntelHexText(text, kDefaultMap, fromText);
        const auto b = ImportIntelHexLines(reference(text), kDefaultMap, fromLines);
        EXPECT_EQ(std::tie(a.ok, a.total, a.failure, a.failureLine),
                  std::tie(b.ok, b.total, b.failure, b.failureLine))
            << text.toStdString();
        EXPECT_EQ(fromText, fromLines) << text.toStdString();
        const auto m = ImportMotorolaText(QString(text).replace(QLatin1Char(':'), QStringLiteral("S3")),
                                          kDefaultMap, fromText);
        const auto n = ImportMotorolaLines(
            reference(QString(text).replace(QLatin1Char(':'), QStringLiteral("S3"))), kDefaultMap, fromLines);
        EXPECT_EQ(std::tie(m.ok, m.failure, m.failureLine), std::tie(n.ok, n.failure, n.failureLine))
            << text.toStdString();
    }
}

TEST(ImportFailures, NameTheFirstBadLineAndWhy) {
    const struct {
        const char* name;
        bool motorola;
        QStringList lines;
        ImportOutcome::Failure failure;
        int line;
        uint32_t address;
        const char* reason;
    } cases[] = {
        {"Motorola checksum",
         true,
         {QStringLiteral("S00600004844521B"), S3(0xFFFC0000, {1}), S3(0xFFFC0010, {2}).chopped(2) + "00",
          S3(0xFFFC0020, {3}).chopped(2) + "00"},
         ImportOutcome::Failure::BadChecksum,
         3,
         0,
         "line 3: bad checksum"},
        // The range error stopped the import and its message box spoke of it: that record is named.
        {"Motorola range after a checksum",
         true,
         {S3(0xFFFC0010, {2}).chopped(2) + "00", S3(0x00001000, {3})},
         ImportOutcome::Failure::OutOfRange,
         2,
         0x1000,
         "line 2: address 00001000 is outside the ROM range FFFC0000-FFFFFFFF"},
        {"Motorola range",
         true,
         {S3(0xFFFC0000, {1}), S3(0x00001000, {3})},
         ImportOutcome::Failure::OutOfRange,
         2,
         0x1000,
         "line 2: address 00001000 is outside the ROM range FFFC0000-FFFFFFFF"},
        {"Intel range without a base record",
         false,
         {QStringLiteral(":020000000102FB")},
         ImportOutcome::Failure::OutOfRange,
         1,
         0,
         "line 1: address 00000000 is outside the ROM range FFFC0000-FFFFFFFF"},
        {"Intel base record checksum",
         false,
         {Intel(0x04, 0, {0xFF, 0xFC}).chopped(2) + "00"},
         ImportOutcome::Failure::BadChecksum,
         1,
         0,
         "line 1: bad checksum"},
        {"Intel checksum",
         false,
         {Intel(0x04, 0, {0xFF, 0xFC}), Intel(0x00, 0, {1, 2}).chopped(2) + "00"},
         ImportOutcome::Failure::BadChecksum,
         2,
         0,
         "line 2: bad checksum"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> image(262144, 0xFF);
        const auto outcome = c.motorola ? ImportMotorolaLines(c.lines, kDefaultMap, image)
                                        : ImportIntelHexLines(c.lines, kDefaultMap, image);
        EXPECT_FALSE(outcome.ok) << c.name;
        EXPECT_EQ(outcome.failure, c.failure) << c.name;
        EXPECT_EQ(outcome.failureLine, c.line) << c.name;
        EXPECT_EQ(outcome.failureAddress, c.address) << c.name;
        EXPECT_EQ(ImportFailureReason(outcome, kDefaultMap), QLatin1String(c.reason)) << c.name;
        EXPECT_TRUE(
            ImportFailureLogLine(outcome, kDefaultMap).startsWith(QStringLiteral("%1行目: ").arg(c.line)))
            << c.name;
    }
}

TEST(ImageChecks, AnUpdateNeedsDataBelowTheTopAndTheExactRomRange) {
    const TargetMap map512 = TargetMapFor(5, 14), map128 = TargetMapFor(5, 9);
    std::vector<uint8_t> firmware(262144, 0xFF);
    firmware[0x3BFFF] = 0x00;  // the last byte below the CRC end: the last page the loop writes
    std::vector<uint8_t> topOnly(262144, 0xFF);
    topOnly[0x3C000] = 0x00;  // the first byte of the protected top: never written
    std::vector<uint8_t> grown = firmware;
    grown.resize(262144 + 8, 0xA5);
    const ImageLayout laid256{0xFFFC0000u, 262144};
    const struct {
        const char* name;
        bool present;
        ImageLayout layout;
        const std::vector<uint8_t>& image;
        TargetMap map;
        ImageRefusal expected;
    } cases[] = {
        {"good", true, laid256, firmware, kDefaultMap, ImageRefusal::None},
        {"not present", false, laid256, firmware, kDefaultMap, ImageRefusal::NoImage},
        {"blank below the top", true, laid256, topOnly, kDefaultMap, ImageRefusal::Blank},
        {"256K image, 512K ROM", true, laid256, firmware, map512, ImageRefusal::WrongRange},
        {"256K image, 128K ROM", true, laid256, firmware, map128, ImageRefusal::WrongRange},
        // The embedded image copied into an image sized for 512K: the length fits, the start does not.
        {"256K layout in a 512K image", true, laid256, std::vector<uint8_t>(524288, 0), map512,
         ImageRefusal::WrongRange},
        {"grown past ROM end", true, ImageLayout{0xFFFC0000u, grown.size()}, grown, kDefaultMap,
         ImageRefusal::WrongRange},
        {"512K image, 512K ROM", true, ImageLayout{0xFFF80000u, 524288}, std::vector<uint8_t>(524288, 0),
         map512, ImageRefusal::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckImageForUpdate(c.present, c.layout, c.image, c.map), c.expected) << c.name;

    EXPECT_EQ(RefusalReason(ImageRefusal::WrongRange, laid256, map512),
              QStringLiteral("the image is laid out for FFFC0000-FFFFFFFF but the ROM size gives "
                             "FFF80000-FFFFFFFF: its pages would land at the wrong addresses"));
    EXPECT_TRUE(RefusalLogLine(ImageRefusal::Blank, laid256, kDefaultMap)
                    .contains(QStringLiteral("FFFC0000-FFFFBFFF")));
}

TEST(RegularFile, RefusesWhatIsNoRegularFileWithoutOpeningIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto path = [&](const char* name) { return QDir(dir.path()).filePath(QLatin1String(name)); };
    QFile good(path("good.mot"));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write("S00600004844521B\n");
    good.close();
    QFile big(path("big.mot"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(kImageFileMaxBytes + 1));  // sparse: costs no disk
    big.close();
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.hex")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero.hex")));
    ASSERT_TRUE(QFile::link(path("good.mot"), path("link.mot")));
    QDir(dir.path()).mkdir(QStringLiteral("folder.hex"));
    const struct {
        const char* name;
        const char* problem;  // empty: readable
    } cases[] = {
        {"good.mot", ""},
        {"link.mot", ""},  // links are followed
        {"missing.hex", "No such file"},
        {"folder.hex", "directory"},
        {"fifo.hex", "FIFO"},  // a writer never comes: an open that waited would hang here
        {"zero.hex", "device"},
        {"big.mot", "larger than 64 MiB"},
    };
    for (const auto& c : cases) {
        const QString problem = RegularFileProblem(path(c.name), kImageFileMaxBytes);
        QString error;
        const auto bytes = ReadRegularFile(path(c.name), kImageFileMaxBytes, &error);
        if (*c.problem == 0) {
            EXPECT_EQ(problem, QString()) << c.name;
            ASSERT_TRUE(bytes) << c.name << ": " << error.toStdString();
            EXPECT_EQ(*bytes, QByteArray("S00600004844521B\n")) << c.name;
        } else {
            EXPECT_TRUE(problem.contains(QLatin1String(c.problem)))
                << c.name << ": " << problem.toStdString();
            EXPECT_FALSE(bytes) << c.name;
            EXPECT_EQ(error, problem) << c.name;
        }
    }
    // The import says the same and leaves the image alone.
    ScriptedController s;
    s.controller->ImageLoadEmbedded(std::vector<uint8_t>(262144, 0x42));
    QString error;
    EXPECT_EQ(s.controller->ImportImageFile(path("fifo.hex"), &error), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("FIFO")));
    EXPECT_TRUE(s.controller->ImagePresent);
    EXPECT_EQ(s.controller->FirmwareImage, std::vector<uint8_t>(262144, 0x42));
    EXPECT_EQ(ImageFileProblem(path("good.bin")), ImageFileProblem(path("x.txt")));
    EXPECT_TRUE(ImageFileProblem(path("good.bin")).contains(QStringLiteral(".HEX")));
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

TEST_F(ForeignFiles, IntelOverlaysOnlyAPresentImageOfTheSameRomRange) {
    QFile hex(Path("part.hex"));
    ASSERT_TRUE(hex.open(QIODevice::WriteOnly));
    hex.write((Intel(0x04, 0, {0xFF, 0xFC}) + "\n" + Intel(0x00, 0x0010, {0x11, 0x22}) + "\n").toLatin1());
    hex.close();
    QFile bad(Path("bad.hex"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write((Intel(0x04, 0, {0xFF, 0xFC}).chopped(2) + "00\n").toLatin1());
    bad.close();
    const std::vector<uint8_t> embedded(262144, 0x5A);
    const struct {
        const char* name;
        std::function<void(TFlashWrRXCont&)> before;
        ImageOrigin base;
        uint8_t restByte;  // what an uncovered byte holds afterwards
    } cases[] = {
        {"over the embedded image", [](TFlashWrRXCont&) {}, ImageOrigin::Embedded, 0x5A},
        {"over an earlier file",
         [&](TFlashWrRXCont& c) { EXPECT_EQ(c.ImportImageFile(Path("part.hex")), 1); }, ImageOrigin::File,
         0x5A},
        {"after a failed import",
         [&](TFlashWrRXCont& c) { EXPECT_EQ(c.ImportImageFile(Path("bad.hex")), 0); }, ImageOrigin::Erased,
         0xFF},
        // The ROM size changed after the 256 KB image was loaded: its offsets mean other addresses now.
        {"after the ROM size changed", [](TFlashWrRXCont& c) { c.SetTargetMap(5, 14); }, ImageOrigin::Erased,
         0xFF},
    };
    for (const auto& c : cases) {
        ScriptedController s;
        TFlashWrRXCont& controller = *s.controller;
        controller.ImageLoadEmbedded(embedded);
        c.before(controller);
        ASSERT_EQ(controller.ImportImageFile(Path("part.hex")), 1) << c.name;
        EXPECT_EQ(controller.LastImportBase, c.base) << c.name;
        EXPECT_EQ(controller.ImportedBytes, 2u) << c.name;
        EXPECT_EQ(controller.FirmwareImage.size(), controller.Map().RomBytes()) << c.name;
        const size_t at = 0xFFFC0000u - controller.Map().romStart;  // where the file's base address lands
        EXPECT_EQ(controller.FirmwareImage[at + 0x10], 0x11) << c.name;
        EXPECT_EQ(controller.FirmwareImage[at + 0x100], c.restByte) << c.name;
        EXPECT_EQ(controller.UpdateRefusal(), ImageRefusal::None) << c.name;
        EXPECT_EQ(controller.FirmwareOrigin, ImageOrigin::File) << c.name;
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
