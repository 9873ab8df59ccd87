// Frames, checksums, dumps, port texts, the device tables and what fits a boot frame: exact values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/bit_rate_block.h"
#include "writer/boot/bit_rate_choice.h"
#include "writer/boot/frame_values.h"
#include "writer/hex_dump.h"
#include "writer/image/crc16.h"
#include "writer/port/port_names.h"
#include "writer/reader/reader_frame.h"
#include "writer/retry_count.h"
#include "writer/target_map.h"

namespace {

// The whole rest of the text after the prefix must be a number: "COM1a" is refused rather than
// read as 1, and a bare "COM" or an empty text gives no value instead of 0.
TEST(ComPortNumber, ReadsTheDecimalAfterThePrefix) {
    const struct {
        const char* text;
        std::optional<int> expected;
    } cases[] = {
        {"COM12", 12},          {"COM1", 1},
        {"COM255", 255},        {"COM", std::nullopt},
        {"COMx", std::nullopt}, {"COM1a", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ComPortNumber(QString::fromLatin1(c.text)), c.expected) << c.text;
    EXPECT_EQ(ComPortName(12), QStringLiteral("COM12"));
}

TEST(PortTexts, PortNumbersOfTheScan) {
    // A plain "0" is accepted and means port 1, although "COM0" below is refused. With a prefix,
    // the accepted range checked here is 1 to 255.
    EXPECT_EQ(ScanPortNumber(QStringLiteral("0")), 1);
    EXPECT_EQ(ScanPortNumber(QStringLiteral("COM255")), 255);
    EXPECT_EQ(ScanPortNumber(QStringLiteral("COM256")), std::nullopt);  // would wrap to another port
    EXPECT_EQ(ScanPortNumber(QStringLiteral("COM0")), std::nullopt);
    EXPECT_EQ(ScanPortNumber(QStringLiteral("COMx")), std::nullopt);
}

#ifdef _WIN32
TEST(ComPortDevice, OnWindowsThePortTextIsTheDevice) {
    // 9 and 10 are both in the list because Win32 needs a device prefix to open ports from COM10
    // on; the text returned here is the bare port name on both sides of that step.
    for (const int com : {1, 9, 10, 255}) EXPECT_EQ(ComPortDevice(com), ComPortName(com));
}
#else
// The checked points fit three bands of 32 ports: the device number is com - 1 for ttyS, com - 33
// for ttyUSB and com - 65 for ttyACM. Port 33 is thus ttyUSB0, and 96 is ttyACM31, the last one
// mapped.
TEST(ComPortDevice, FixedLinuxMappingWithoutALinkDirectory) {
    // A value inherited from the environment could change the mapping, so it is removed first.
    // This acts on the whole process, and the test does not put the old value back.
    qunsetenv("VK6_COM_DIR");
    const struct {
        int com;
        const char* device;
    } cases[] = {
        {1, "/dev/ttyS0"},    {32, "/dev/ttyS31"},   {33, "/dev/ttyUSB0"},
        {65, "/dev/ttyACM0"}, {96, "/dev/ttyACM31"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComPortDevice(c.com), QString::fromLatin1(c.device));
        // The way back must give the same port number, so a change to one direction has to be made
        // in the other as well.
        EXPECT_EQ(ComNumberForDevice(QString::fromLatin1(c.device)), c.com);
    }
    // One past the last band gives an empty text, not a device name that happens to be wrong.
    EXPECT_TRUE(ComPortDevice(97).isEmpty());
}
#endif

// The blank also follows the last byte, so the expected texts end in one. Other tests compare log
// lines and backup texts with this exact form.
TEST(HexDump, TwoUppercaseDigitsAndABlankPerByte) {
    const uint8_t bytes[] = {0x02, 0x00, 0x4F};
    EXPECT_EQ(HexDump(QStringLiteral("TX: "), bytes, 3), QStringLiteral("TX: 02 00 4F "));
    // The span starts at index 5 and covers 3 bytes, so '1', '2' and '3' come out as "**" each.
    // The bytes around them stay readable and the number of columns does not change.
    const uint8_t frame[] = {0x02, 0x00, 0x4E, 0x0A, 0x9B, '1', '2', '3', 0x03, 0xab};
    EXPECT_EQ(HexDump(QString(), frame, sizeof frame, SecretSpan{5, 3}),
              QStringLiteral("02 00 4E 0A 9B ** ** ** 03 AB "));
}

// The checksum is the low byte of the sum over the frame from its first byte up to and including
// the closing 0x03. For the first frame: 02 + 00 + 4F + 02 + 90 + 00 + 03 = E6.
TEST(ReaderFrame, ChecksumsOfTheKnownFrames) {
    const std::vector<uint8_t> version = {0x02, 0x00, 0x4F, 0x02, 0x90, 0x00, 0x03};
    const std::vector<uint8_t> modelO = {0x02, 0x00, 0x4F, 0x01, 0x93, 0x03};
    const std::vector<uint8_t> modelG = {0x02, 0x00, 0x47, 0x01, 0x93, 0x03};
    EXPECT_EQ(FrameSum(version), 0xE6);
    EXPECT_EQ(FrameSum(modelO), 0xE8);
    EXPECT_EQ(FrameSum(modelG), 0xE0);
    const uint8_t probe[] = {0x00, 0x00, 0x00, 0x08, 0x01, 0x00, 0x00};
    // ReaderFrame wraps the data: 02 00, the letter, the data length (07), the data, 03, the sum
    // and 0D. Here the sum is 02 + 4E + 07 + 08 + 01 + 03 = 63; the final 0D is not part of it.
    EXPECT_EQ(ReaderFrame(0x4E, probe), (std::vector<uint8_t>{0x02, 0x00, 0x4E, 0x07, 0x00, 0x00, 0x00, 0x08,
                                                              0x01, 0x00, 0x00, 0x03, 0x63, 0x0D}));
    // A frame cut short is summed over what is there, never past it.
    const std::vector<uint8_t> cut = {0x02, 0x00, 0x4F, 0xFF};
    // The length byte claims 255 data bytes that are not there. The three nonzero bytes add up to
    // 0x150, of which the cast keeps 0x50.
    EXPECT_EQ(FrameSum(cut), static_cast<uint8_t>(0x02 + 0x4F + 0xFF));
}

TEST(Crc16X25, CheckValues) {
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // 0x906E is the published check value of CRC-16/X-25 for the nine ASCII digits.
    EXPECT_EQ(Crc16X25(digits), 0x906E);
    // 245760 bytes of 0xFF, as erased flash reads. The length does not fit 16 bits, so a count
    // that wrapped at 65536 would give another checksum.
    const std::vector<uint8_t> erased(240 * 1024, 0xFF);
    EXPECT_EQ(Crc16X25(erased), 0x399F);
}

TEST(TargetMap, DeviceCodesAndRomStarts) {
    // The second argument selects the ROM start: entry 11 of the table below is 0xFFFC0000, which
    // leaves 0x40000 bytes (256 KiB) up to 0xFFFFFFFF.
    EXPECT_EQ(TargetMapFor(5, 11), (TargetMap{{'8', 'a', '0', '2'}, 0xFFFC0000u, 0xFFFFFFFFu, 0xFFFFBFFFu}));
    EXPECT_EQ(DeviceCodeFor(6), (std::array<uint8_t, 4>{0x37, 0x35, 0x30, 0x35}));
    EXPECT_EQ(DeviceCodeFor(7), (std::array<uint8_t, 4>{0x37, 0x6E, 0x30, 0x35}));
    // The position in this table is the index passed to RomStartFor, and the starts are not in
    // ascending or descending order. Inserting or sorting entries would give existing indices
    // another ROM start.
    const uint32_t expected[] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000,
                                 0xFFFF8000, 0xFFFF4000, 0xFFFF0000, 0xFFFE8000, 0xFFFE0000,
                                 0xFFFF0000, 0xFFFC0000, 0xFFFF0000, 0xFFFA0000, 0xFFF80000,
                                 0xFFF40000, 0xFFF00000, 0xFFE80000, 0xFFE00000};
    for (int index = 0; index < 19; ++index)
        EXPECT_EQ(RomStartFor(index), expected[index]) << "index " << index;
    // An index outside 0 to 18 is not an error: it yields 0xFFFF0000, the same start as index 0,
    // so a caller cannot tell the two apart from the result.
    for (const int outside : {-1, 19, 1000}) EXPECT_EQ(RomStartFor(outside), 0xFFFF0000u) << outside;
}

// Frequency and bit rate must each fit 16 bits after scaling, in hundredths of a MHz and in units
// of 100 bit/s. So 655.35 becomes 65535 and fits while 655.36 would need 65536; 6553599 still
// divides down to 65535, and 99 would become 0. The ratios have one byte each and may not be 0.
TEST(FrameValues, EdgesOfEveryFieldOfTheNewBitRateFrame) {
    // Every ordered comparison with NaN is false, so a check that only asks "below the minimum or
    // above the maximum" would let it through.
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        // An empty value means the number fits. Otherwise it holds the field and the number as
        // text, which is what the messages print later.
        std::optional<FrameValueProblem> problem;
        std::optional<FrameValueProblem> expected;
    } cases[] = {
        {"frequency at the top", CheckInputFrequency(655.35), std::nullopt},
        {"frequency one step above", CheckInputFrequency(655.36),
         FrameValueProblem{FrameValue::InputFrequency, "655.36"}},
        {"frequency the old bug", CheckInputFrequency(1234.5),
         FrameValueProblem{FrameValue::InputFrequency, "1234.5"}},
        {"frequency 0 (what the RX231 is sent)", CheckInputFrequency(0.0), std::nullopt},
        {"frequency negative", CheckInputFrequency(-0.01),
         FrameValueProblem{FrameValue::InputFrequency, "-0.01"}},
        {"frequency NaN", CheckInputFrequency(kNan), FrameValueProblem{FrameValue::InputFrequency, "nan"}},
        {"frequency infinite", CheckInputFrequency(kInf),
         FrameValueProblem{FrameValue::InputFrequency, "inf"}},
        {"bit rate at the top", CheckNewBitRate(6553599), std::nullopt},
        {"bit rate one above", CheckNewBitRate(6553600),
         FrameValueProblem{FrameValue::NewBitRate, "6553600"}},
        {"bit rate at the bottom", CheckNewBitRate(100), std::nullopt},
        {"bit rate below one unit", CheckNewBitRate(99), FrameValueProblem{FrameValue::NewBitRate, "99"}},
        {"bit rate 0", CheckNewBitRate(0), FrameValueProblem{FrameValue::NewBitRate, "0"}},
        {"bit rate negative", CheckNewBitRate(-115200), FrameValueProblem{FrameValue::NewBitRate, "-115200"}},
        {"bit rate beyond 32 bits", CheckNewBitRate(4294967296 + 115200),
         FrameValueProblem{FrameValue::NewBitRate, "4295082496"}},
        {"ratio at the top", CheckRatio(FrameValue::Ratio1, 255), std::nullopt},
        {"ratio one above", CheckRatio(FrameValue::Ratio1, 256),
         FrameValueProblem{FrameValue::Ratio1, "256"}},
        {"ratio 1", CheckRatio(FrameValue::Ratio2, 1), std::nullopt},
        {"ratio 0", CheckRatio(FrameValue::Ratio2, 0), FrameValueProblem{FrameValue::Ratio2, "0"}},
        {"ratio negative", CheckRatio(FrameValue::Ratio2, -1), FrameValueProblem{FrameValue::Ratio2, "-1"}},
    };
    // Both sides are optional, so a case passes when both are empty or when field and text agree.
    // The text counts too: 4294967296 + 115200 must be reported in full, though its low 32 bits
    // alone are a valid 115200.
    for (const auto& c : cases) EXPECT_EQ(c.problem, c.expected) << c.name;
}

// The number's text goes into both messages unchanged, while unit and limits follow from the
// field. The log line is Japanese and the reason English, so a changed limit has to be changed in
// both.
TEST(FrameValues, MessagesNameTheValueAndItsRange) {
    const struct {
        FrameValueProblem problem;
        const char* logLine;
        const char* reason;
    } cases[] = {
        {{FrameValue::InputFrequency, "1234.5"},
         "入力周波数 1234.5MHz は範囲外です（0.00～655.35MHz）",
         "input frequency 1234.5 MHz does not fit the boot-mode frame: allowed 0.00 to 655.35 MHz"},
        {{FrameValue::NewBitRate, "6553600"},
         "通信スピード 6553600bps は範囲外です（100～6553599bps）",
         "new bit rate 6553600 bit/s does not fit the boot-mode frame: allowed 100 to 6553599 bit/s"},
        {{FrameValue::Ratio1, "260"},
         "逓倍比１ 260 は範囲外です（1～255）",
         "multiplication ratio 1 260 does not fit the boot-mode frame: allowed 1 to 255"},
        {{FrameValue::Ratio2, "0"},
         "逓倍比２ 0 は範囲外です（1～255）",
         "multiplication ratio 2 0 does not fit the boot-mode frame: allowed 1 to 255"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrameValueLogLine(c.problem), QString::fromUtf8(c.logLine));
        EXPECT_EQ(FrameValueReason(c.problem), QString::fromUtf8(c.reason));
    }
}

// The result holds either arguments or a problem. The block lists frequency, bit rate and the two
// ratios, but the arguments start with the bit rate: the defaults 13.56 and 115200 become {1152,
// 1356, 4, 2}. The float 655.36f lies slightly below 655.36 and is still refused, and it is named
// as "655.36", not with its stray digits.
TEST(FrameValues, SettingsBecomeFrameArgumentsOnlyWhenEveryValueFits) {
    const struct {
        const char* name;
        SerialTargetBlock settings;
        std::optional<NewBitRateArguments> arguments;
        std::optional<FrameValueProblem> problem;
    } cases[] = {
        {"defaults", SerialTargetBlock{}, NewBitRateArguments{1152, 1356, 4, 2}, std::nullopt},
        // The single-precision 655.35 lies just below 655.35: cut toward zero like every frequency.
        {"top of every field", BitRateBlock(655.35f, 6553599, 255, 255),
         NewBitRateArguments{65535, 65534, 255, 255}, std::nullopt},
        {"bottom of every field", BitRateBlock(0.0f, 100, 1, 1), NewBitRateArguments{1, 0, 1, 1},
         std::nullopt},
        {"frequency shown as set", BitRateBlock(655.36f, 115200, 4, 2), std::nullopt,
         FrameValueProblem{FrameValue::InputFrequency, "655.36"}},
        {"negative bit rate", BitRateBlock(13.56f, -1, 4, 2), std::nullopt,
         FrameValueProblem{FrameValue::NewBitRate, "-1"}},
        {"ratio 2 of 0", BitRateBlock(13.56f, 115200, 4, 0), std::nullopt,
         FrameValueProblem{FrameValue::Ratio2, "0"}},
        {"the first of several, top to bottom as the dialog shows them", BitRateBlock(-1.0f, 0, 0, 0),
         std::nullopt, FrameValueProblem{FrameValue::InputFrequency, "-1"}},
    };
    for (const auto& c : cases) {
        // Checking stops at the first field that does not fit. In the last case all four values
        // are out of range and just the frequency is reported.
        const CheckedBitRateSettings checked = CheckBitRateSettings(c.settings);
        EXPECT_EQ(checked.arguments, c.arguments) << c.name;
        EXPECT_EQ(checked.problem, c.problem) << c.name;
    }
}

}  // namespace

// Items are trimmed, sorted downwards and stripped of repeats, so "500000,500000,250000" gives two
// rates. One bad item voids the whole list: an empty item after a trailing comma, a sign, an
// exponent, 0 or a number beyond 32 bits.
TEST(BitRateList, ParsedFastestFirstWithoutRepeatsOrRefused) {
    using Rates = std::vector<int32_t>;
    const struct {
        const char* text;
        std::optional<Rates> rates;
    } cases[] = {
        {"1000000,500000", Rates{1000000, 500000}},
        {"115200, 1000000 ,500000", Rates{1000000, 500000, 115200}},
        {"500000,500000,250000", Rates{500000, 250000}},
        {"250000", Rates{250000}},
        {"", std::nullopt},
        {"1000000,", std::nullopt},
        {"1000000,,500000", std::nullopt},
        {"fast", std::nullopt},
        {"-115200", std::nullopt},
        {"0", std::nullopt},
        {"1e6", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseBitRateList(QString::fromLatin1(c.text)), c.rates) << c.text;
}

// The answer is the largest rate below the failed one, found by value and not by position. From
// 250000 that is 115200; below the slowest entry there is none.
TEST(BitRateList, TheRateToNameAfterOneTheLinkDidNotCarry) {
    const std::vector<int32_t> rates = DefaultAutoBitRates();
    EXPECT_EQ(rates, (std::vector<int32_t>{1000000, 500000, 250000, 115200}));
    EXPECT_EQ(NextSlowerRate(rates, 1000000), 500000);
    EXPECT_EQ(NextSlowerRate(rates, 250000), 115200);
    EXPECT_EQ(NextSlowerRate(rates, 115200), std::nullopt);
    EXPECT_EQ(NextSlowerRate({115200, 1000000}, 1000000), 115200);  // unordered input still names the next
}

// The given list is searched first and the usual rates only when it holds nothing slower. The
// usual rates reach below the default list: after 115200 comes 57600. The failed rate need not be
// among them, as 200000 leading to 115200 shows.
TEST(BitRateList, TheRateToNameIsNeverTheOneThatFailed) {
    const struct {
        std::vector<int32_t> rates;
        int32_t failed;
        std::optional<int32_t> named;
    } cases[] = {
        {{1000000, 500000, 115200}, 1000000, 500000},  // the list's next
        {{1000000, 115200}, 1000000, 115200},          // the list's, even past a usual rate
        {{1000000}, 1000000, 500000},                  // a list of one: the usual rates
        {{250000}, 250000, 115200},
        {{115200}, 115200, 57600},
        {{200000}, 200000, 115200},    // not a usual rate itself
        {{9600}, 9600, std::nullopt},  // nothing usual is slower
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failed);
        EXPECT_EQ(SlowerRateToName(c.rates, c.failed), c.named);
    }
}

TEST(RetryCount, CountsByCauseAndWhatARunAdded) {
    RetryCount count;
    count.Add(RetryCause::ReaderReply);  // the scan's, before the run
    // A copy taken before the run serves as the baseline. Since() subtracts it cause by cause, so
    // the earlier ReaderReply drops out: 4 in total less 1 leaves 3, and count itself still says
    // 4.
    const RetryCount beforeRun = count;
    count.Add(RetryCause::PageAcknowledgement);
    count.Add(RetryCause::PageAcknowledgement);
    count.Add(RetryCause::ChecksumError);
    const RetryCount run = count.Since(beforeRun);
    EXPECT_EQ(run.Total(), 3);
    EXPECT_EQ(run.Of(RetryCause::PageAcknowledgement), 2);
    EXPECT_EQ(run.Of(RetryCause::ReaderReply), 0);
    EXPECT_EQ(count.Total(), 4);
    // Reports name each cause by its own token.
    std::set<std::string> tokens;
    // The cast relies on the causes being numbered from 0 without gaps up to kRetryCauseCount. A
    // new cause needs a token of its own, since a repeated one would make the set smaller than the
    // count.
    for (size_t i = 0; i < kRetryCauseCount; ++i) {
        const std::string token = RetryCauseToken(static_cast<RetryCause>(i));
        EXPECT_FALSE(token.empty()) << i;
        tokens.insert(token);
    }
    EXPECT_EQ(tokens.size(), kRetryCauseCount);
}
