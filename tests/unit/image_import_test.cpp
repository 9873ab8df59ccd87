// Import of Intel HEX and Motorola files: hand-made lines for the rules, files made by binutils and
// srecord for real-world shape.
#include "writer/image/image_import.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "tests/support/controller_fixture.h"
#include "writer/image/crc16.h"
#include "writer/image/image_checks.h"
#include "writer/image/regular_file.h"

namespace {

// Takes HEX and Motorola text into a ROM image and checks the result at three levels: lines and
// text handed straight to the importers, the checks an image must pass before an update, and whole
// files read through a controller. Small builders make records with correct checksums, which the
// failure tables then cut, join or alter. A failed parse is judged by its outcome and often by the
// image left behind, which Motorola wipes to 0xFF and Intel to 0x00. Tests on the ForeignFiles
// fixture start from a fresh folder holding a generated 256 KB firmware.
const TargetMap kDefaultMap = TargetMapFor(5, 11);  // 0xFFFC0000-0xFFFFFFFF
// The end records a whole file ends with.
const QString kEnd = QStringLiteral(":00000001FF");
// The count 05 covers four address bytes and the checksum, and the sum is 0x05 alone, so the
// checksum is 0xFF - 0x05 = 0xFA. The address in it is 0, far below the ROM, and files ending with
// it still import, so an end record's address is not held against the ROM range.
const QString kS7 = QStringLiteral("S70500000000FA");

// An S3 record with its checksum.
QString S3(uint32_t address, const std::vector<uint8_t>& data) {
    // The count takes in the four address bytes and the checksum besides the data, hence the 5. It
    // is one byte in the record, so data may be at most 250 bytes long; more would wrap the count.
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
    // The checksum is the ones' complement of the low byte of the sum, count and address included.
    // For address 0xFFFC0000 and the single byte 1 the sum is 06+FF+FC+00+00+01 = 0x202, so the
    // record ends in FD.
    return line + QStringLiteral("%1").arg(0xFF - (sum & 0xFF), 2, 16, QLatin1Char('0')).toUpper();
}

// An Intel HEX record of any type with its checksum.
QString Intel(uint8_t type, uint16_t offset, const std::vector<uint8_t>& data) {
    // Unlike an S-record, the count here is that of the data bytes alone, so 255 is the most a
    // record can carry. The offset goes in high byte first.
    std::vector<uint8_t> body{static_cast<uint8_t>(data.size()), static_cast<uint8_t>(offset >> 8),
                              static_cast<uint8_t>(offset), type};
    body.insert(body.end(), data.begin(), data.end());
    uint32_t sum = 0;
    QString line = QStringLiteral(":");
    for (const uint8_t b : body) {
        sum += b;
        line += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
    // The checksum is the two's complement, so that the whole record sums to 0 mod 256. The outer
    // % 256 matters when the sum is already a multiple of 256: without it the field would be 256,
    // printed as three digits. Type 04 with FF FC sums to 0x201 and ends in FF.
    return line + QStringLiteral("%1").arg((256 - sum % 256) % 256, 2, 16, QLatin1Char('0')).toUpper();
}

// Fills a block with a pattern in which misplaced bytes show. Since 13 is odd, no value repeats
// within 256 consecutive bytes, so data that lands shifted or short does not compare equal.
// Different seeds keep the blocks of one test apart.
std::vector<uint8_t> Ramp(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + seed);
    return bytes;
}

// An S-record of any type: the bytes after its count (address, data), with the count and checksum.
QString SRecord(char type, const std::vector<uint8_t>& bytes) {
    // The count covers the given bytes and the checksum. It belongs to the sum too, and since it
    // is not in the bytes the loop adds, the sum starts with it. Type 5 with 00 02 gives count 3,
    // sum 5 and checksum FA: S5030002FA. The address is left to the caller, so records whose
    // address is too short or too long for their type can be built as well.
    uint32_t sum = static_cast<uint32_t>(bytes.size() + 1);
    QString line =
        QStringLiteral("S%1%2").arg(QLatin1Char(type)).arg(bytes.size() + 1, 2, 16, QLatin1Char('0'));
    for (const uint8_t b : bytes) {
        sum += b;
        line += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    return (line + QStringLiteral("%1").arg(0xFF - (sum & 0xFF), 2, 16, QLatin1Char('0'))).toUpper();
}

// A whole Intel file of `data` from the ROM start: the linear base, 16-byte records, the end record.
QStringList IntelFile(const std::vector<uint8_t>& data) {
    // The base FFFC stands for the upper 16 address bits, so record offset 0 is 0xFFFC0000, the
    // start of the default map.
    QStringList lines{Intel(0x04, 0, {0xFF, 0xFC})};
    // The record at list index n holds the data from (n - 1) * 16, index 0 being the base record.
    // There is one base record for the whole file, so the 16-bit offsets reach 64 KB; longer data
    // would wrap round to offset 0. The last record is shorter when the size is no multiple of 16.
    for (size_t at = 0; at < data.size(); at += 16)
        lines << Intel(
            0x00, static_cast<uint16_t>(at),
            std::vector<uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(at),
                                 data.begin() + static_cast<std::ptrdiff_t>(std::min(at + 16, data.size()))));
    return lines << kEnd;
}

// A whole Motorola file likewise: a header, S3 records, the end record.
QStringList MotorolaFile(const std::vector<uint8_t>& data) {
    QStringList lines{QStringLiteral("S00600004844521B")};
    // S3 records carry the full 32-bit address, so no base record is needed and the 64 KB limit of
    // the Intel builder does not apply. The header takes index 0, which keeps the line numbers of
    // both builders alike.
    for (size_t at = 0; at < data.size(); at += 16)
        lines << S3(
            0xFFFC0000u + static_cast<uint32_t>(at),
            std::vector<uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(at),
                                 data.begin() + static_cast<std::ptrdiff_t>(std::min(at + 16, data.size()))));
    return lines << kS7;
}

QStringList FirstLines(const QStringList& lines, qsizetype count) {
    return lines.mid(0, count);
}

// The way the line used to be read: missing digits read as 0, and the checksum field past the end of the
// line as 0 too. True when that reading took the line for a good data record.
bool OldReadingAccepts(const QString& line) {
    // Positions count from 1, with the ':' at 1, so the byte count stands at 2, the offset at 4,
    // the type at 8 and the data from 10 on.
    const uint32_t count = HexFieldValue(line, 2, 2), offset = HexFieldValue(line, 4, 4);
    // The checksum is a sum of bytes, so the 16-bit offset goes in as its two halves.
    uint32_t sum = count + (offset >> 8) + (offset & 0xFF) + HexFieldValue(line, 8, 2);
    for (uint32_t j = 0; j < count; ++j) sum += HexFieldValue(line, 10 + 2 * static_cast<int>(j), 2);
    // With a count of 16 the checksum stands at position 10 + 32 = 42. In a line cut to 25
    // characters that position is absent and reads as 0, which equals the computed value whenever
    // the remaining bytes sum to a multiple of 256.
    return HexFieldValue(line, 10 + 2 * static_cast<int>(count), 2) == (256 - sum % 256) % 256;
}

// A 16-byte data record cut after its first eight data bytes, chosen so that the bytes left sum to 0:
// the missing checksum then "matches", one cut in 256 did.
QString CutRecordWhoseSumFits() {
    std::vector<uint8_t> data = Ramp(16, 5);
    // The full count 0x10 stays in the sum although half the data will be cut away, because the
    // cut line still states it.
    uint32_t sum = 0x10 + 0x01 + 0x00 + 0x00;  // count, offset 0x0100, type
    for (int j = 0; j < 7; ++j) sum += data[static_cast<size_t>(j)];
    // The eighth data byte brings the sum to a multiple of 256. The header gives 17 and the first
    // seven bytes 308, together 325 or 69 mod 256, so this byte becomes 187.
    data[7] = static_cast<uint8_t>((256 - sum % 256) % 256);
    // Keeps the ':', eight header digits and eight data bytes as 16 digits, 25 characters of the
    // 43 a whole record has. The malformed-file table expects exactly these two numbers in its
    // message.
    return Intel(0x00, 0x0100, data).left(9 + 2 * 8);
}

// Shows the two lenient readings side by side. A character that is no digit counts as 0 but keeps
// its place, so "1G" reads as 0x10. A position past the end of the line adds no place at all, so
// four digits asked of "AB" give 0xAB and not 0xAB00.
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

// The image starts as zeros, so the 0xFF at offset 4, which no record covers, shows that the
// Motorola import erases before it places data. The total counts data bytes alone, 4 + 3, without
// header or end record. Address 0xFFFFBFF0 less the ROM start 0xFFFC0000 is offset 0x3BFF0.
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

// The totals tell how far reading went. After a bad checksum the later lines are still read, so
// the good records on both sides count 2, while a range error ends the reading at once. An S2
// address has three bytes: FC0100 after an S3 record at 0xFFFC0000 becomes 0xFFFC0100, and without
// an S3 record before it the top byte is 0, which is below the ROM.
TEST(MotorolaImport, RuleCases) {
    const struct {
        const char* name;
        QStringList lines;
        bool ok, rangeError;
        uint64_t total;
    } cases[] = {
        {"S3 in the ignored window", {S3(0x000FFF00, {1}), kS7}, true, false, 0},
        {"S2 without S3 is below the ROM", {QStringLiteral("S2060000000000F9"), kS7}, false, true, 0},
        {"bad checksum: every line parsed, then wiped",
         {S3(0xFFFC0000, {1}), S3(0xFFFC0010, {2}).chopped(2) + QStringLiteral("00"), S3(0xFFFC0020, {3}),
          kS7},
         false,
         false,
         2},
        {"range error stops reading", {S3(0x00001000, {1}), S3(0xFFFC0000, {1}), kS7}, false, true, 0},
        {"no data records", {QStringLiteral("S00600004844521B"), kS7}, true, false, 0},
        {"S2 after S3 takes its top byte",
         {S3(0xFFFC0000, {1}), QStringLiteral("S205FC0100AA53"), kS7},
         true,
         false,
         2},
        // A failed S3 record still gives later S2 records their top byte: the S2 record is in the ROM,
        // and the checksum is the failure named.
        {"S2 after a bad S3 takes its top byte",
         {S3(0xFFFC0000, {1}).chopped(2) + QStringLiteral("00"), QStringLiteral("S205FC0100AA53"), kS7},
         false,
         false,
         1},
    };
    for (const auto& c : cases) {
        // Zeros are neither erased flash nor what this import leaves after a failure, so the
        // all-0xFF test below cannot pass on an untouched image.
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

// Address 0xFFF80000 is the first byte of a 512 KB ROM and would be out of range for 256 KB. The
// map passed in decides size and offsets, not the length the vector had before.
TEST(MotorolaImport, SizesTheImageToTheCurrentRom) {
    std::vector<uint8_t> image(262144, 0x00);  // loaded under 256K, then the ROM size became 512K
    const auto outcome = ImportMotorolaLines({S3(0xFFF80000, {0x5A}), kS7}, TargetMapFor(5, 14), image);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(image.size(), 512u * 1024);
    EXPECT_EQ(image[0], 0x5A);
}

TEST(MotorolaImport, ARecordStartingInsideTheRomMayRunPastItsEnd) {
    // Only the start address is tested, so the image grows; the update then refuses the image because
    // its length no longer matches the ROM range.
    std::vector<uint8_t> image;
    // Starting from an empty vector, the image first gets the 262144 bytes of the ROM. The record
    // starts 8 bytes before the end, so 8 of its 16 bytes fit and 8 are added, and the total
    // counts all 16.
    const auto outcome =
        ImportMotorolaLines({S3(0xFFFFFFF8, std::vector<uint8_t>(16, 0xA5)), kS7}, kDefaultMap, image);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.total, 16u);
    // An assertion rather than an expectation, because the index below needs an image of at least
    // the ROM size.
    ASSERT_EQ(image.size(), 262144u + 8);
    EXPECT_EQ(image[262144 - 8], 0xA5);
    EXPECT_EQ(image.back(), 0xA5);
}

// A type 04 base is shifted up by 16 bits, so FFFC gives 0xFFFC0000. A type 02 base is multiplied
// by 16: 0FFF gives 0xFFF0, a range error, while FFF0 gives 0xFFF00, whose data is skipped without
// an error and not counted. The record with count 0x81 would need 11 + 2 * 129 = 269 characters
// and has 9.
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
        {"no base record: below the ROM", {":02000000A1B2AB", kEnd}, false, true, 0},
        {"segment base 02 x 16 is still far below",
         {":020000020FFFEE", ":02000000A1B2AB", kEnd},
         false,
         true,
         0},
        {"ignored window via the segment base", {":02000002FFF00D", ":02000000A1B2AB", kEnd}, true, false, 0},
        // A count of 129 is a record like any other: this one lacks its data, so its length is wrong.
        {"count above 128 is read", {":81000000", kEnd}, false, false, 0},
        // A blank line is no record (it used to read as a data record at the segment base).
        {"blank lines are no records",
         {QString(), ":02000004FFFCFF", QString(), kEnd, QString()},
         true,
         false,
         0},
        {"bad checksum wipes", {":02000004FFFCFF", ":02000000A1B2AC", kEnd}, false, false, 0},
    };
    for (const auto& c : cases) {
        // 0x77 is neither the erased value nor the wiped one. No record in the table covers offset
        // 100, so the byte read there tells whether the import left the image alone or wiped it.
        std::vector<uint8_t> image(262144, 0x77);
        const auto outcome = ImportIntelHexLines(c.lines, kDefaultMap, image);
        EXPECT_EQ(outcome.ok, c.ok) << c.name;
        EXPECT_EQ(outcome.rangeError, c.rangeError) << c.name;
        EXPECT_EQ(outcome.total, c.total) << c.name;
        const uint8_t expected = c.ok ? 0x77 : 0x00;  // Intel keeps uncovered bytes, wipes to 0x00 on failure
        EXPECT_EQ(image[100], expected) << c.name;
    }
}

// The second record starts at offset 0xFF, right behind the 255 bytes of the first, so a byte lost
// or added at the seam shows up in one of the comparisons. The byte after the second record must
// still be erased, which shows that nothing was written past its count.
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
    // Index 200 lies among the data digits, which begin at index 9. Swapping in another
    // hexadecimal digit leaves length and characters valid, so the checksum is the one rule the
    // line breaks.
    broken[200] = broken[200] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    const auto bad = ImportIntelHexLines({Intel(0x04, 0, {0xFF, 0xFC}), broken, kEnd}, kDefaultMap, image);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.failure, ImportOutcome::Failure::BadChecksum);
    EXPECT_EQ(bad.failureLine, 2);
}

TEST(ImportText, SplitsLinesAsATextFileReadsThem) {
    // The lines a text reader gives: CR LF, CR and LF each end a line; a break at the very end ends the last.
    const auto reference = [](QString text) {
        // CR LF has to be folded first. If the single CR were replaced before it, each CR LF would
        // become two line ends, adding blank lines and moving the line numbers.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QStringList lines = text.split(QLatin1Char('\n'));
        // Splitting leaves an empty last element when the text ends in a line break, and a single
        // empty element for an empty text. Dropping it gives no lines at all for an empty text and
        // one blank line for a lone break.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    };
    const QString base = Intel(0x04, 0, {0xFF, 0xFC}), data = Intel(0x00, 0x10, {0xA1, 0xB2});
    const QString texts[] = {
        base + "\r\n" + data + "\r\n",
        base + "\r\n" + data + "\r\n" + kEnd + " \t\r\n\r\n",  // blanks after the end record
        base + "\r" + data + "\r" + kEnd,
        base + "\n\n" + data + "\n",  // a blank line inside the ROM: a record of no data
        "\r\n" + base + "\n" + data,  // a blank line before any base: below the ROM, line 1
        base + "\r\r\n" + data.chopped(2) + "00\n\n",
        QString(),
        QStringLiteral("\n"),
    };
    for (const QString& text : texts) {
        // Both images start alike, so comparing them afterwards covers uncovered bytes and the
        // wipe after a failure as well as the placed data.
        std::vector<uint8_t> fromText(262144, 0x77), fromLines(262144, 0x77);
        const auto a = ImportIntelHexText(text, kDefaultMap, fromText);
        const auto b = ImportIntelHexLines(reference(text), kDefaultMap, fromLines);
        EXPECT_EQ(std::tie(a.ok, a.total, a.failure, a.failureLine),
                  std::tie(b.ok, b.total, b.failure, b.failureLine))
            << text.toStdString();
        EXPECT_EQ(fromText, fromLines) << text.toStdString();
        // Reuses the same line breaks for the Motorola reader by turning each ':' into S3. The
        // records need not be valid that way: what counts is that text and lines end with the same
        // verdict at the same line number, which shows that both ways split alike.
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
          S3(0xFFFC0020, {3}).chopped(2) + "00", kS7},
         ImportOutcome::Failure::BadChecksum,
         3,
         0,
         "line 3: bad checksum"},
        // The range error stopped the import and its message box spoke of it: that record is named.
        {"Motorola range after a checksum",
         true,
         {S3(0xFFFC0010, {2}).chopped(2) + "00", S3(0x00001000, {3}), kS7},
         ImportOutcome::Failure::OutOfRange,
         2,
         0x1000,
         "line 2: address 00001000 is outside the ROM range FFFC0000-FFFFFFFF"},
        {"Motorola range",
         true,
         {S3(0xFFFC0000, {1}), S3(0x00001000, {3}), kS7},
         ImportOutcome::Failure::OutOfRange,
         2,
         0x1000,
         "line 2: address 00001000 is outside the ROM range FFFC0000-FFFFFFFF"},
        {"Intel range without a base record",
         false,
         {QStringLiteral(":020000000102FB"), kEnd},
         ImportOutcome::Failure::OutOfRange,
         1,
         0,
         "line 1: address 00000000 is outside the ROM range FFFC0000-FFFFFFFF"},
        {"Intel base record checksum",
         false,
         {Intel(0x04, 0, {0xFF, 0xFC}).chopped(2) + "00", kEnd},
         ImportOutcome::Failure::BadChecksum,
         1,
         0,
         "line 1: bad checksum"},
        {"Intel checksum",
         false,
         {Intel(0x04, 0, {0xFF, 0xFC}), Intel(0x00, 0, {1, 2}).chopped(2) + "00", kEnd},
         ImportOutcome::Failure::BadChecksum,
         2,
         0,
         "line 2: bad checksum"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, since a failed import wipes the image it was given.
        std::vector<uint8_t> image(262144, 0xFF);
        const auto outcome = c.motorola ? ImportMotorolaLines(c.lines, kDefaultMap, image)
                                        : ImportIntelHexLines(c.lines, kDefaultMap, image);
        EXPECT_FALSE(outcome.ok) << c.name;
        EXPECT_EQ(outcome.failure, c.failure) << c.name;
        EXPECT_EQ(outcome.failureLine, c.line) << c.name;
        EXPECT_EQ(outcome.failureAddress, c.address) << c.name;
        EXPECT_EQ(ImportFailureReason(outcome, kDefaultMap), QLatin1String(c.reason)) << c.name;
        // The log line opens with the line number followed by a colon, whichever format failed.
        EXPECT_TRUE(
            ImportFailureLogLine(outcome, kDefaultMap).startsWith(QStringLiteral("%1行目: ").arg(c.line)))
            << c.name;
    }
}

TEST(MalformedFiles, AreRefusedNamingTheLine) {
    const std::vector<uint8_t> data = Ramp(256, 9);
    const QStringList intel = IntelFile(data);        // 18 lines: base, 16 records, end
    const QStringList motorola = MotorolaFile(data);  // 18 lines: header, 16 records, end
    const QString sumFits = CutRecordWhoseSumFits();
    ASSERT_TRUE(OldReadingAccepts(sumFits)) << "the cut must be one the old reading took for whole";
    QString joined = intel[3];
    // Inserting at index 20 puts the second record's ':' at character 21, the number the message
    // gives, because messages count characters from 1.
    joined.insert(20, intel[4]);  // a record pasted into another: its ':' sits among the digits
    QString nonHex = intel[2];
    // Index 11 is character 12, a data digit. A letter just past F is a clear non-digit that can
    // be printed in the message as it stands.
    nonHex[11] = QLatin1Char('G');
    QString spaced = motorola[2];
    // Index 14 is character 15. A blank would be invisible between quotes, so the expected message
    // gives its code U+0020 instead.
    spaced[14] = QLatin1Char(' ');
    const struct {
        const char* name;
        bool motorola;
        QStringList lines;
        ImportOutcome::Failure failure;
        int line;
        const char* reason;
    } cases[] = {
        {"HEX cut in half at a line break", false, FirstLines(intel, 9), ImportOutcome::Failure::NoEndRecord,
         9, "line 9: the file ends here without its end record (:00000001FF): it is cut short"},
        {"HEX cut in half, blank lines after", false,
         FirstLines(intel, 9) << QString() << QStringLiteral("  "), ImportOutcome::Failure::NoEndRecord, 9,
         "line 9: the file ends here without its end record (:00000001FF): it is cut short"},
        {"MOT cut in half at a line break", true, FirstLines(motorola, 9),
         ImportOutcome::Failure::NoEndRecord, 9,
         "line 9: the file ends here without its end record (S7/S8/S9): it is cut short"},
        {"HEX cut inside a record", false, FirstLines(intel, 5) << intel[5].left(20),
         ImportOutcome::Failure::LengthMismatch, 6,
         "line 6: the byte count makes 43 characters but the line has 20 (a cut or joined line)"},
        {"HEX cut inside a record whose partial sum fits", false, FirstLines(intel, 5) << sumFits,
         ImportOutcome::Failure::LengthMismatch, 6,
         "line 6: the byte count makes 43 characters but the line has 25 (a cut or joined line)"},
        {"HEX cut inside a byte", false, FirstLines(intel, 5) << intel[5].left(21),
         ImportOutcome::Failure::LengthMismatch, 6,
         "line 6: the byte count makes 43 characters but the line has 21 (a cut or joined line)"},
        {"HEX cut before the byte count", false, FirstLines(intel, 5) << QStringLiteral(":1"),
         ImportOutcome::Failure::LengthMismatch, 6, "line 6: the line ends before its byte count"},
        {"MOT cut inside a record", true, FirstLines(motorola, 5) << motorola[5].left(30),
         ImportOutcome::Failure::LengthMismatch, 6,
         "line 6: the byte count makes 46 characters but the line has 30 (a cut or joined line)"},
        {"HEX record after the end record", false, QStringList(intel) << QString() << intel[3],
         ImportOutcome::Failure::RecordAfterEnd, 20, "line 20: a record after the end record"},
        {"HEX second end record", false, QStringList(intel) << kEnd, ImportOutcome::Failure::RecordAfterEnd,
         19, "line 19: a record after the end record"},
        {"MOT record after the end record", true, QStringList(motorola) << motorola[4],
         ImportOutcome::Failure::RecordAfterEnd, 19, "line 19: a record after the end record"},
        {"HEX count smaller than the line", false,
         QStringList{intel[0], QStringLiteral(":0F000000") + intel[1].mid(9), kEnd},
         ImportOutcome::Failure::LengthMismatch, 2,
         "line 2: the byte count makes 41 characters but the line has 43 (a cut or joined line)"},
        {"HEX joined records", false, FirstLines(intel, 3) << joined << kEnd,
         ImportOutcome::Failure::NotHexDigit, 4, "line 4: character 21 (':') is not a hexadecimal digit"},
        {"HEX line without ':'", false, QStringList{intel[0], intel[1].mid(1), kEnd},
         ImportOutcome::Failure::NoRecordMark, 2, "line 2: the line does not start with ':'"},
        {"HEX text line", false, QStringList{QStringLiteral("; firmware V1.02"), intel[0], kEnd},
         ImportOutcome::Failure::NoRecordMark, 1, "line 1: the line does not start with ':'"},
        {"MOT lower-case s", true, QStringList{motorola[0], motorola[1].toLower(), kS7},
         ImportOutcome::Failure::NoRecordMark, 2,
         "line 2: the line does not start with S and a record type 0-9"},
        {"MOT S without a type digit", true, QStringList{motorola[0], QStringLiteral("SX05FFFC000000"), kS7},
         ImportOutcome::Failure::NoRecordMark, 2,
         "line 2: the line does not start with S and a record type 0-9"},
        {"HEX non-hex digit", false, QStringList{intel[0], intel[1], nonHex, kEnd},
         ImportOutcome::Failure::NotHexDigit, 3, "line 3: character 12 ('G') is not a hexadecimal digit"},
        {"MOT blank inside a record", true, QStringList{motorola[0], motorola[1], spaced, kS7},
         ImportOutcome::Failure::NotHexDigit, 3, "line 3: character 15 (U+0020) is not a hexadecimal digit"},
        {"MOT wrong S5 count", true,
         QStringList{motorola[0], motorola[1], motorola[2], motorola[3], SRecord('5', {0x00, 0x02}), kS7},
         ImportOutcome::Failure::WrongRecordCount, 5,
         "line 5: the record count is 2; the data records before it number 3"},
        {"MOT wrong S6 count", true,
         QStringList{motorola[0], motorola[1], SRecord('6', {0x00, 0x01, 0x01}), kS7},
         ImportOutcome::Failure::WrongRecordCount, 3,
         "line 3: the record count is 257; the data records before it number 1"},
        {"MOT with data after its S5 count, no end record", true,
         QStringList{motorola[0], motorola[1], SRecord('5', {0x00, 0x01}), motorola[2]},
         ImportOutcome::Failure::NoEndRecord, 4,
         "line 4: the file ends here without its end record (S7/S8/S9): it is cut short"},
        {"MOT ended by a wrong S5 count", true,
         QStringList{motorola[0], motorola[1], SRecord('5', {0x00, 0x02})},
         ImportOutcome::Failure::WrongRecordCount, 3,
         "line 3: the record count is 2; the data records before it number 1"},
        {"HEX base record of three bytes", false, QStringList{Intel(0x04, 0, {0xFF, 0xFC, 0x00}), kEnd},
         ImportOutcome::Failure::CountForType, 1, "line 1: a byte count of 3 does not fit record type 04"},
        {"HEX end record with data", false, QStringList{intel[0], Intel(0x01, 0, {0x00})},
         ImportOutcome::Failure::CountForType, 2, "line 2: a byte count of 1 does not fit record type 01"},
        {"MOT S7 of three address bytes", true, QStringList{motorola[1], SRecord('7', {0xFF, 0xFC, 0x00})},
         ImportOutcome::Failure::CountForType, 2, "line 2: a byte count of 4 does not fit record type S7"},
        {"MOT S3 without its address", true, QStringList{SRecord('3', {0xFF, 0xFC}), kS7},
         ImportOutcome::Failure::CountForType, 1, "line 1: a byte count of 3 does not fit record type S3"},
        {"MOT bad checksum of the end record", true, QStringList{motorola[1], kS7.chopped(2) + "00"},
         ImportOutcome::Failure::BadChecksum, 2, "line 2: bad checksum"},
        {"empty HEX file",
         false,
         {},
         ImportOutcome::Failure::NoEndRecord,
         0,
         "the file holds no record, not even the end record (:00000001FF)"},
        {"MOT file of blank lines", true, QStringList{QString(), QStringLiteral(" \t")},
         ImportOutcome::Failure::NoEndRecord, 0,
         "the file holds no record, not even the end record (S7/S8/S9)"},
    };
    for (const auto& c : cases) {
        // Neither wipe value, so a byte the failed import left in place shows in the check at the
        // end of the loop.
        std::vector<uint8_t> image(262144, 0x77);
        const auto outcome = c.motorola ? ImportMotorolaLines(c.lines, kDefaultMap, image)
                                        : ImportIntelHexLines(c.lines, kDefaultMap, image);
        EXPECT_FALSE(outcome.ok) << c.name;
        // None of these faults concerns an address, so the flag that marks a range error must stay
        // clear for all of them.
        EXPECT_FALSE(outcome.rangeError) << c.name;
        EXPECT_EQ(outcome.failure, c.failure) << c.name;
        EXPECT_EQ(outcome.failureLine, c.line) << c.name;
        EXPECT_EQ(ImportFailureReason(outcome, kDefaultMap), QLatin1String(c.reason)) << c.name;
        const QString logLine = ImportFailureLogLine(outcome, kDefaultMap);
        if (c.line > 0)
            EXPECT_TRUE(logLine.startsWith(QStringLiteral("%1行目").arg(c.line))) << c.name;
        else
            EXPECT_FALSE(logLine.isEmpty()) << c.name;
        // Wiped as any failed import: nothing of a broken file is left to write.
        const uint8_t wiped = c.motorola ? 0xFF : 0x00;
        EXPECT_TRUE(std::all_of(image.begin(), image.end(), [&](uint8_t b) { return b == wiped; })) << c.name;
    }
}

// 64 bytes make four data records, so both lists have six lines. Lower case is tried for HEX
// alone, since a Motorola line must start with a capital S. The start address records 03 and 05
// are accepted and add nothing to the total.
TEST(MalformedFiles, WholeFilesInEveryAcceptedShapeImport) {
    const std::vector<uint8_t> data = Ramp(64, 21);
    const QStringList intel = IntelFile(data);
    const QStringList motorola = MotorolaFile(data);
    QStringList lower = intel;
    for (QString& line : lower) line = line.toLower();
    QStringList blanks = intel;
    for (QString& line : blanks) line += QStringLiteral(" \t ");
    blanks.insert(2, QString());
    blanks << QString() << QStringLiteral("   ");
    // The first five lines are the header and four data records, and the S5 record states those
    // four: the header is not part of the count. Leaving off the S7 line later gives the file that
    // ends with its count.
    const QStringList counted = QStringList(motorola.mid(0, 5)) << SRecord('5', {0x00, 0x04}) << kS7;
    const QStringList counted6 = QStringList(motorola.mid(0, 5)) << SRecord('6', {0x00, 0x00, 0x04}) << kS7;
    const struct {
        const char* name;
        bool motorola;
        QStringList lines;
    } cases[] = {
        {"HEX", false, intel},
        {"HEX in lower case", false, lower},
        {"HEX with trailing blanks and blank lines", false, blanks},
        {"HEX with start addresses 03 and 05", false,
         QStringList(intel.mid(0, 5))
             << Intel(0x03, 0, {0, 0, 0, 0}) << Intel(0x05, 0, {0xFF, 0xFC, 0, 0}) << kEnd},
        {"MOT", true, motorola},
        {"MOT with the right S5 count", true, counted},
        {"MOT with the right S6 count", true, counted6},
        {"MOT ended by S8", true, QStringList(motorola.mid(0, 5)) << SRecord('8', {0, 0, 0})},
        {"MOT ended by S9", true, QStringList(motorola.mid(0, 5)) << SRecord('9', {0, 0})},
        // srec_cat ends a file without a start address with its record count.
        {"MOT ended by its S5 count", true, counted.mid(0, 6)},
        {"MOT ended by its S5 count and blank lines", true, QStringList(counted.mid(0, 6)) << QString()},
        {"MOT with an S1 record", true,
         QStringList(motorola.mid(0, 5))
             << SRecord('1', {0x10, 0x00, 0xAA}) << SRecord('5', {0x00, 0x05}) << kS7},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> image(262144, 0xFF);
        const auto outcome = c.motorola ? ImportMotorolaLines(c.lines, kDefaultMap, image)
                                        : ImportIntelHexLines(c.lines, kDefaultMap, image);
        EXPECT_TRUE(outcome.ok) << c.name << ": " << ImportFailureReason(outcome, kDefaultMap).toStdString();
        // The total stays 64 in the S1 case too, although the S5 record there must say 5. An S1
        // record therefore counts as a data record, while its own byte is neither placed nor added
        // to the total.
        EXPECT_EQ(outcome.total, data.size()) << c.name;
        EXPECT_TRUE(std::equal(data.begin(), data.end(), image.begin())) << c.name;
    }
    // Read from a file's text, CR LF and all.
    std::vector<uint8_t> image(262144, 0xFF);
    // The two calls share one image and the same data. The Motorola text is joined with CR alone,
    // the rarest of the three line ends.
    EXPECT_TRUE(ImportIntelHexText(intel.join(QStringLiteral("\r\n")) + "\r\n", kDefaultMap, image).ok);
    EXPECT_TRUE(ImportMotorolaText(motorola.join(QLatin1Char('\r')), kDefaultMap, image).ok);
}

// The protected top begins at 0xFFFFC000. A record across that border is split by byte: 16 bytes
// from 0xFFFFBFF8 put 8 below it and 8 above. The second figure matters because a file may import
// well and still hold nothing that an update writes.
TEST(ImportTotals, CountTheBytesBelowTheProtectedTop) {
    const struct {
        const char* name;
        QStringList lines;
        uint64_t total, belowTop;
    } cases[] = {
        {"at ROM start", {S3(0xFFFC0000, Ramp(16, 1)), kS7}, 16, 16},
        {"the last bytes below the CRC end", {S3(0xFFFFBFF0, Ramp(16, 1)), kS7}, 16, 16},
        {"across the CRC end", {S3(0xFFFFBFF8, Ramp(16, 1)), kS7}, 16, 8},
        {"in the protected top only", {S3(0xFFFFC000, Ramp(16, 1)), S3(0xFFFFFFF0, Ramp(16, 2)), kS7}, 32, 0},
        {"no data", {kS7}, 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> image;
        const auto outcome = ImportMotorolaLines(c.lines, kDefaultMap, image);
        ASSERT_TRUE(outcome.ok) << c.name;
        EXPECT_EQ(outcome.total, c.total) << c.name;
        EXPECT_EQ(outcome.totalBelowTop, c.belowTop) << c.name;
    }
    std::vector<uint8_t> image(262144, 0x00);
    // With base FFFF the first record starts at 0xFFFFBFFC, so 4 of its 8 bytes lie below the
    // border. The second starts at 0xFFFFF000, wholly above it, which makes 16 bytes in all and 4
    // below.
    const auto intel = ImportIntelHexLines({Intel(0x04, 0, {0xFF, 0xFF}), Intel(0x00, 0xBFFC, Ramp(8, 3)),
                                            Intel(0x00, 0xF000, Ramp(8, 4)), kEnd},
                                           kDefaultMap, image);
    ASSERT_TRUE(intel.ok);
    EXPECT_EQ(intel.total, 16u);
    EXPECT_EQ(intel.totalBelowTop, 4u);
}

TEST(ImageChecks, AnUpdateNeedsDataBelowTheTopAndTheExactRomRange) {
    const TargetMap map512 = TargetMapFor(5, 14), map128 = TargetMapFor(5, 9);
    std::vector<uint8_t> firmware(262144, 0xFF);
    firmware[0x3BFFF] = 0x00;  // the last byte below the CRC end: the last page the loop writes
    std::vector<uint8_t> topOnly(262144, 0xFF);
    topOnly[0x3C000] = 0x00;  // the first byte of the protected top: never written
    std::vector<uint8_t> grown = firmware;
    // The shape left by a record that runs 8 bytes past the ROM end: longer than the ROM range,
    // with good data below the top.
    grown.resize(262144 + 8, 0xA5);
    // The range the bytes were laid out for travels beside the image, because the length alone
    // cannot tell whether offset 0 still means the address the map gives it.
    const ImageLayout laid256{0xFFFC0000u, 262144};
    // The image member is a reference, and some rows bind it to a vector made on the spot.
    // Initialising the array with braces lets those vectors live as long as the array; a
    // constructor taking the reference would not, and the loop would read freed memory. The
    // zero-filled images count as data, since blank means 0xFF.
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
        EXPECT_EQ(CheckImageForUpdate(c.present, c.layout, c.image, c.map, false), c.expected) << c.name;

    // An image standing for a file with nothing below the top: refused after a missing image, before the
    // rest, whatever the image holds.
    EXPECT_EQ(CheckImageForUpdate(true, laid256, firmware, kDefaultMap, true), ImageRefusal::NoFileData);
    // The ROM range is wrong here as well, so the result shows that a file without data is
    // reported ahead of it.
    EXPECT_EQ(CheckImageForUpdate(true, laid256, firmware, map512, true), ImageRefusal::NoFileData);
    // A missing image comes before both: there is nothing to say about a file's data when no image
    // is held.
    EXPECT_EQ(CheckImageForUpdate(false, laid256, firmware, kDefaultMap, true), ImageRefusal::NoImage);
    EXPECT_EQ(RefusalToken(ImageRefusal::NoFileData), QStringLiteral("image-no-data"));
    EXPECT_EQ(RefusalReason(ImageRefusal::NoFileData, laid256, kDefaultMap),
              QStringLiteral("the file holds no data for FFFC0000-FFFFBFFF, the part of the ROM an update "
                             "writes (the top 16 KB above it are never written)"));

    // The message gives both ranges, the one the image was laid out for and the one the chosen ROM
    // size asks for, so that the user can see which of the two to change.
    EXPECT_EQ(RefusalReason(ImageRefusal::WrongRange, laid256, map512),
              QStringLiteral("the image is laid out for FFFC0000-FFFFFFFF but the ROM size gives "
                             "FFF80000-FFFFFFFF: its pages would land at the wrong addresses"));
    EXPECT_TRUE(RefusalLogLine(ImageRefusal::Blank, laid256, kDefaultMap)
                    .contains(QStringLiteral("FFFC0000-FFFFBFFF")));
}

// Both functions are run over the same list: one names the problem, the other reads the bytes.
// They must agree word for word, with an empty problem exactly where the read succeeds.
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
    // One byte over the limit, the smallest size that must be refused.
    ASSERT_TRUE(big.resize(kImageFileMaxBytes + 1));  // sparse: costs no disk
    big.close();
    // The folder has an accepted extension, so a check of the name alone would let it through.
    QDir(dir.path()).mkdir(QStringLiteral("folder.hex"));
    struct Case {
        QString path;
        const char* problem;  // empty: readable
    };
    std::vector<Case> cases = {
        {path("good.mot"), ""},
        {path("missing.hex"), "No such file"},
        {path("folder.hex"), "directory"},
        {path("big.mot"), "larger than 64 MiB"},
    };
#ifdef _WIN32
    // Device names are refused by their name: opening COM1 could already move its lines.
    const QString notAFile = QStringLiteral("NUL.hex");
    // The import at the end of the test must give this word in its error; the other platform has
    // its own pair of path and word.
    const char* const notAFileWord = "device";
    cases.push_back({notAFile, "device"});
    cases.push_back({QStringLiteral("\\\\.\\COM1"), "device"});
    // The device name is refused even inside an ordinary folder and with an extension behind it.
    cases.push_back({path("COM1.hex"), "device"});
#else
    const QString notAFile = path("fifo.hex");
    const char* const notAFileWord = "FIFO";
    ASSERT_EQ(::mkfifo(QFile::encodeName(notAFile).constData(), 0600), 0);
    // The link itself has an innocent name, but it leads to a device that delivers zeros without
    // end. The check must look at what the link points to, since reading until the end would never
    // finish.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero.hex")));
    ASSERT_TRUE(QFile::link(path("good.mot"), path("link.mot")));
    cases.push_back({path("link.mot"), ""});  // links are followed
    cases.push_back({notAFile, "FIFO"});      // a writer never comes: an open that waited would hang here
    cases.push_back({path("zero.hex"), "device"});
#endif
    for (const auto& c : cases) {
        const std::string name = c.path.toStdString();
        const QString problem = RegularFileProblem(c.path, kImageFileMaxBytes);
        QString error;
        const auto bytes = ReadRegularFile(c.path, kImageFileMaxBytes, &error);
        if (*c.problem == 0) {
            EXPECT_EQ(problem, QString()) << name;
            // The result must be there before the next line takes its bytes, so a failed read ends
            // the test here and prints the reason.
            ASSERT_TRUE(bytes) << name << ": " << error.toStdString();
            EXPECT_EQ(*bytes, QByteArray("S00600004844521B\n")) << name;
        } else {
            EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << name << ": " << problem.toStdString();
            EXPECT_FALSE(bytes) << name;
            EXPECT_EQ(error, problem) << name;
        }
    }
    // The import says the same and leaves the image alone.
    ScriptedController s;
    // A known value in every byte makes a single changed one visible below. Being refused before
    // reading differs from a failed parse, after which the image is no longer present.
    s.controller->ImageLoadEmbedded(std::vector<uint8_t>(262144, 0x42));
    QString error;
    // The path ends in .hex, so the import accepts the extension and it is the kind of file that
    // gets refused.
    EXPECT_EQ(s.controller->ImportImageFile(notAFile, &error), 0);
    EXPECT_TRUE(error.contains(QLatin1String(notAFileWord))) << error.toStdString();
    EXPECT_TRUE(s.controller->Image().Present());
    EXPECT_EQ(s.controller->Image().Bytes(), std::vector<uint8_t>(262144, 0x42));
    // Neither file exists in the folder, yet both names get the same answer, and it speaks of the
    // extension. The extension is judged before the disk is looked at.
    EXPECT_EQ(ImageFileProblem(path("good.bin")), ImageFileProblem(path("x.txt")));
    EXPECT_TRUE(ImageFileProblem(path("good.bin")).contains(QStringLiteral(".HEX")));
}

// Files from tools that are not ours.
class ForeignFiles : public ::testing::Test {
  protected:
    // Prepares the firmware in memory and as fw.bin before each test. The generator has a fixed
    // seed, so the content is the same on every run and a failure can be repeated. A failed
    // assertion here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        firmware_.resize(262144);
        uint32_t x = 12345;
        for (size_t i = 0; i < firmware_.size(); ++i) {
            // Unsigned arithmetic wraps by definition, which the generator relies on. The top byte
            // is taken from it because the low bits of such a sequence repeat after very few
            // steps.
            x = x * 1103515245u + 12345u;
            firmware_[i] =
                (i / 4096) % 3 == 0 ? 0xFF : static_cast<uint8_t>(x >> 24);  // blank runs between code
        }
        // The file object closes at the end of this method, which writes out what is still
        // buffered. The tools started by the tests then find the whole file.
        QFile bin(Path("fw.bin"));
        ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
        bin.write(reinterpret_cast<const char*>(firmware_.data()), static_cast<qint64>(firmware_.size()));
    }
    QString Path(const char* name) const { return QDir(dir_.path()).filePath(QLatin1String(name)); }
    // Runs a tool and waits up to 60 seconds; a program that cannot be started fails the same
    // assertion as one that takes too long. An assertion here leaves this helper and not the
    // calling test, which goes on to its next step with a failure already recorded.
    void Run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForFinished(60000)) << program.toStdString() << " did not run";
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
    QTemporaryDir dir_;
    std::vector<uint8_t> firmware_;
};

#ifndef _WIN32  // binutils and srecord are Linux programs here
// A raw binary has no addresses, so each tool is told to move it to 0xFFFC0000, the start of the
// default ROM. The forced S3 option makes objcopy write four-byte addresses. The importers then
// have to give back the same 262144 bytes from four differently shaped files.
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
        s.controller->Log().SetDebugDisplay(true);
        // The firmware has blank stretches of 0xFF. Zeros set beforehand would remain visible
        // there if the import neither erased the image nor wrote those bytes.
        std::fill(s.controller->Image().MutableBytes().begin(), s.controller->Image().MutableBytes().end(),
                  0x00);
        EXPECT_EQ(s.controller->ImportImageFile(Path(name)), 1) << name;
        EXPECT_TRUE(s.controller->Image().Present());
        EXPECT_EQ(s.controller->Image().Bytes(), firmware_) << name;
        // The CRC covers the first 0x3C000 bytes, 240 KB, and leaves out the protected top 16 KB.
        // The log must show this value, in four digits, right after the byte count.
        const uint16_t crc = Crc16X25(std::span<const uint8_t>(firmware_.data(), 0x3C000));
        EXPECT_EQ(s.log.lines,
                  (QStringList{QStringLiteral("プログラムデータ読み込み終了[262144Bytes]"),
                               QStringLiteral("CRC: %1").arg(crc, 4, 16, QLatin1Char('0')).toUpper()}))
            << name;
    }
}

#endif

// Each case loads the embedded image, does one thing to the controller and then imports the same
// two bytes. A byte the file does not cover tells what they were laid over: 0x5A from the image
// held before, or 0xFF from a freshly erased one.
TEST_F(ForeignFiles, IntelOverlaysOnlyAPresentImageOfTheSameRomRange) {
    QFile hex(Path("part.hex"));
    ASSERT_TRUE(hex.open(QIODevice::WriteOnly));
    hex.write((Intel(0x04, 0, {0xFF, 0xFC}) + "\n" + Intel(0x00, 0x0010, {0x11, 0x22}) + "\n" + kEnd + "\n")
                  .toLatin1());
    hex.close();
    QFile bad(Path("bad.hex"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The base record's correct checksum is FF, so 00 makes the import fail on its first line.
    bad.write((Intel(0x04, 0, {0xFF, 0xFC}).chopped(2) + "00\n" + kEnd + "\n").toLatin1());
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
        // After the failed import the uncovered bytes must be 0xFF, although the line importer
        // wipes a failed Intel image to 0x00. The controller therefore has to erase again before
        // it lays a new file over an image that is not present.
        ASSERT_EQ(controller.ImportImageFile(Path("part.hex")), 1) << c.name;
        EXPECT_EQ(controller.Image().LastImportBase(), c.base) << c.name;
        EXPECT_EQ(controller.Image().ImportedBytes(), 2u) << c.name;
        EXPECT_EQ(controller.Image().Bytes().size(), controller.Map().RomBytes()) << c.name;
        // 0 for the 256 KB map. After the change to 512 KB the ROM starts at 0xFFF80000, so the
        // file's base lies at offset 0x40000. Data written at the old offset 0 would be meant for
        // another address.
        const size_t at = 0xFFFC0000u - controller.Map().romStart;  // where the file's base address lands
        EXPECT_EQ(controller.Image().MutableBytes()[at + 0x10], 0x11) << c.name;
        EXPECT_EQ(controller.Image().MutableBytes()[at + 0x100], c.restByte) << c.name;
        EXPECT_EQ(controller.UpdateRefusal(), ImageRefusal::None) << c.name;
        EXPECT_EQ(controller.Image().Origin(), ImageOrigin::File) << c.name;
    }
}

TEST_F(ForeignFiles, AFileWithNothingBelowTheProtectedTopIsNoImageToWrite) {
    // Writes a file and hands back its name, so that the table can create its files while it is
    // being filled. An ASSERT cannot be used in here, because it returns without a value and this
    // function returns a string.
    const auto write = [&](const char* name, const QStringList& lines) {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1());
        return QString::fromLatin1(name);
    };
    // Over the embedded image, one after the other: what each import leaves for an update.
    const struct {
        QString file;
        ImageRefusal refusal;
    } imports[] = {
        {write("top.hex", {Intel(0x04, 0, {0xFF, 0xFF}), Intel(0x00, 0xC000, {1, 2, 3}), kEnd}),
         ImageRefusal::NoFileData},
        {write("part.hex", {Intel(0x04, 0, {0xFF, 0xFC}), Intel(0x00, 0x0010, {0x11}), kEnd}),
         ImageRefusal::None},
        {write("end.hex", {kEnd}), ImageRefusal::NoFileData},
        // The last byte below the CRC end is data an update writes.
        {write("edge.mot", {S3(0xFFFFBFFF, {0x00, 0x01}), kS7}), ImageRefusal::None},
        {write("top.mot", {S3(0xFFFFC000, {0x00}), kS7}), ImageRefusal::NoFileData},
    };
    ScriptedController s;
    TFlashWrRXCont& controller = *s.controller;
    controller.ImageLoadEmbedded(std::vector<uint8_t>(262144, 0x5A));
    for (const auto& i : imports) {
        // The import itself succeeds even for files that leave nothing to write. The refusal is a
        // separate answer, given when an update is asked for.
        ASSERT_EQ(controller.ImportImageFile(Path(i.file.toLatin1().constData())), 1) << i.file.toStdString();
        EXPECT_EQ(controller.UpdateRefusal(), i.refusal) << i.file.toStdString();
        EXPECT_EQ(controller.Image().FileWithoutData(), i.refusal == ImageRefusal::NoFileData)
            << i.file.toStdString();
    }
    // The built-in image again is no file's.
    controller.ImageLoadEmbedded(std::vector<uint8_t>(262144, 0x5A));
    // The last import was refused for having no data, so this passes only if loading the built-in
    // image clears that mark.
    EXPECT_EQ(controller.UpdateRefusal(), ImageRefusal::None);
}

TEST_F(ForeignFiles, ControllerOutcomes) {
    QFile bad(Path("bad.Mot"));  // mixed-case extension
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The address 0x00001000 is a range error, the failure that also brings up a message box. CR
    // LF line ends come along as in files written on Windows.
    bad.write((S3(0x00001000, {1}) + QStringLiteral("\r\n") + kS7 + QStringLiteral("\r\n")).toLatin1());
    bad.close();
    ScriptedController s;
    s.controller->ImageLoadEmbedded(std::vector<uint8_t>(262144, 0xFF));
    EXPECT_EQ(s.controller->ImportImageFile(Path("bad.Mot")), 0);
    // The embedded image was present before. A file that was read but failed to parse leaves none
    // behind, so an update cannot go on with the older data by mistake.
    EXPECT_FALSE(s.controller->Image().Present());
    ASSERT_EQ(s.host.messages.size(), 1u);
    EXPECT_EQ(s.host.messages[0].first, QStringLiteral("データが、範囲外です！！"));

    // An unknown extension and an unreadable file change nothing.
    s.controller->ImageLoadEmbedded(std::vector<uint8_t>(262144, 0x42));
    // The file exists and holds a whole firmware, but its extension is none the import knows.
    EXPECT_EQ(s.controller->ImportImageFile(Path("fw.bin")), 0);
    QString error;
    EXPECT_EQ(s.controller->ImportImageFile(Path("missing.hex"), &error), 0);
    EXPECT_FALSE(error.isEmpty());
    // Both refusals come before any parsing, so the image loaded just above stays present with its
    // bytes unchanged, unlike after the range error.
    EXPECT_TRUE(s.controller->Image().Present());
    EXPECT_EQ(s.controller->Image().MutableBytes()[7], 0x42);
}

}  // namespace
