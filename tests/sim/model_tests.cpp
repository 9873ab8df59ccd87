// The simulator's pure parts: checksums, wire arithmetic, sample image, keys, flash and EEPROM models,
// options, the turnaround figures, and the byte-level core under arbitrary input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "sim/checksums.h"
#include "sim/device.h"
#include "sim/eeprom_model.h"
#include "sim/flash_model.h"
#include "sim/options.h"
#include "sim/sample_firmware.h"
#include "sim/sim_keys.h"
#include "sim/turnaround.h"
#include "sim/wire_timing.h"
#include "tests/sim/wire_client.h"

namespace {

using vk6sim::CpuKind;
using vk6sim::FlashModel;
using vk6sim::FlashResult;
using vk6test::Bytes;

// 0x906E is the published check value of CRC-16/X.25 for these nine digits, so the polynomial, the
// bit order and the final inversion are all pinned by one comparison.
TEST(Checksums, KnownValues) {
    const std::string check = "123456789";
    EXPECT_EQ(vk6sim::Crc16X25({reinterpret_cast<const uint8_t*>(check.data()), check.size()}), 0x906E);
    // The range is inclusive, hence the + 1: 0x3C000 bytes, the user area of a 256 KB ROM in its
    // erased state.
    const std::vector<uint8_t> erased(0xFFFFBFFF - 0xFFFC0000 + 1, 0xFF);
    EXPECT_EQ(vk6sim::Crc16X25(erased), 0x399F);
    const uint8_t boot[] = {0x11, 0x01, 0x00};
    // The boot sum is the two's complement of the byte sum: 0x11 + 0x01 + 0x00 = 0x12, and 0x100 -
    // 0x12 = 0xEE. Adding it to the frame's bytes gives zero in the low byte.
    EXPECT_EQ(vk6sim::BootSum(boot), 0xEE);
    const uint8_t wraps[] = {0x80, 0x80};
    // 0x80 + 0x80 = 0x100 leaves zero in the low byte, and its complement must be zero as well.
    EXPECT_EQ(vk6sim::BootSum(wraps), 0x00);
    struct Case {
        Bytes bytes;
        uint8_t sum;
    };
    // Reader frames use the plain sum without a complement. The last two cases differ only in 0x4F
    // against 0x47, so their sums differ by 8.
    for (const Case& c :
         {Case{{0x02, 0x00, 0x4F, 0x02, 0x90, 0x00, 0x03}, 0xE6},
          Case{{0x02, 0x00, 0x4F, 0x01, 0x93, 0x03}, 0xE8}, Case{{0x02, 0x00, 0x47, 0x01, 0x93, 0x03}, 0xE0}})
        EXPECT_EQ(vk6sim::FrameSum(c.bytes), c.sum);
}

// Compares the simulator's CRC with the separate bitwise one of the tests over mixed data, where
// an error that constant 0xFF input might hide would show.
TEST(Checksums, CrcAgreesWithBitwiseOverSampleImage) {
    const auto image = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionNew);
    const size_t covered = 0xFFFFBFFF - 0xFFFC0000 + 1;
    EXPECT_EQ(vk6sim::Crc16X25({image.data(), covered}), vk6test::CrcX25Bitwise(image.data(), covered));
}

TEST(WireTiming, ByteTimesAndTolerance) {
    using std::chrono::nanoseconds;
    // Results are rounded to the nearest nanosecond: 10 bits at 9600 take 1041666.67 ns, which
    // becomes 1041667.
    EXPECT_EQ(vk6sim::ByteTime(9600, false), nanoseconds(1041667));  // 10 bits
    EXPECT_EQ(vk6sim::ByteTime(19200, false), nanoseconds(520833));
    EXPECT_EQ(vk6sim::ByteTime(115200, true), nanoseconds(95486));  // 11 bits with parity
    // A line speed of zero gives zero time, so callers need no check of their own against a
    // division by zero.
    EXPECT_EQ(vk6sim::ByteTime(0, false), nanoseconds(0));
    struct Case {
        uint32_t line, device;
        bool match;
    };
    // The tolerance lies between the two near cases: 19500 is 1.6 % above 19200 and matches, 19700
    // is 2.6 % above and does not. A line speed of 0 does not match.
    for (const Case& c : {Case{19200, 19200, true}, Case{19500, 19200, true}, Case{19700, 19200, false},
                          Case{9600, 19200, false}, Case{115200, 115200, true}, Case{0, 19200, false}})
        EXPECT_EQ(vk6sim::SpeedsMatch(c.line, c.device), c.match) << c.line << " vs " << c.device;
}

// Other tests compare flash with this image byte for byte, so the same version must give the same
// image on every call.
TEST(SampleFirmware, LayoutAndDeterminism) {
    const auto image = vk6sim::MakeSampleFirmware("V9.87.654");
    ASSERT_EQ(image.size(), 262144u);
    EXPECT_EQ(image, vk6sim::MakeSampleFirmware("V9.87.654"));
    EXPECT_EQ(vk6sim::VersionInImage(image, 0xFFFC0000), "V9.87.654");
    // The version block is the last 16 bytes below the boot area: 6 characters of marker, 9 of
    // version and a closing zero at offset 15. That is why the version has a fixed length.
    const size_t block = 0xFFFFBFF0 - 0xFFFC0000;
    EXPECT_EQ(std::string(image.begin() + block, image.begin() + block + 6), "VK6ROM");
    EXPECT_EQ(image[block + 15], 0x00);

    int blankPages = 0, dataPages = 0;
    bool blankBetweenData = false;
    for (size_t page = 0; page < 0x3C000; page += 256) {
        const bool blank = std::all_of(image.begin() + page, image.begin() + page + 256,
                                       [](uint8_t b) { return b == 0xFF; });
        blank ? ++blankPages : ++dataPages;
        // The last user page holds the version block and so is never blank. A blank page after
        // some data and before that last page is therefore a gap with data on both sides.
        if (blank && dataPages > 0 && page + 256 < 0x3C000) blankBetweenData = true;
    }
    EXPECT_GT(blankPages, 0);
    EXPECT_GT(dataPages, 0);
    EXPECT_TRUE(blankBetweenData);
    // None of the 64 boot pages may be all 0xFF.
    for (size_t page = 0x3C000; page < 0x40000; page += 256)
        EXPECT_FALSE(std::all_of(image.begin() + page, image.begin() + page + 256,
                                 [](uint8_t b) { return b == 0xFF; }));

    const auto other = vk6sim::MakeSampleFirmware("V9.87.655");
    // Looks only at the first 4 KB, far below the version block, so a difference there cannot come
    // from the version text.
    EXPECT_NE(std::mismatch(image.begin(), image.begin() + 0x1000, other.begin()).first,
              image.begin() + 0x1000)
        << "versions differ in their code too";
    EXPECT_TRUE(std::equal(image.begin() + 0x3C000, image.end(), other.begin() + 0x3C000))
        << "boot area is fixed";
    // Four characters do not fill the nine-character field, and the generator throws rather than
    // padding them.
    EXPECT_THROW(vk6sim::MakeSampleFirmware("V1.0"), std::invalid_argument);
}

TEST(SampleFirmware, NoVersionBlockMeansNoFirmware) {
    auto image = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionOld);
    image[0xFFFFBFF0 - 0xFFFC0000] = 'X';
    EXPECT_FALSE(vk6sim::VersionInImage(image, 0xFFFC0000));
    // The image is built anew so that the missing terminator is the only defect; the damaged
    // marker from the first half would hide its effect.
    image = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionOld);
    image[0xFFFFBFFF - 0xFFFC0000] = 0xFF;  // terminator missing
    EXPECT_FALSE(vk6sim::VersionInImage(image, 0xFFFC0000));
}

class KeySettingsTest : public ::testing::Test {
  protected:
    // Takes the place of the process environment, so the tests neither depend on the machine's own
    // settings nor change them.
    std::map<std::string, std::string> env;
    vk6sim::EnvLookup Lookup() {
        // The lambda holds the fixture pointer and reads the map at each call, so entries added
        // later are seen. It must not outlive the fixture.
        return [this](const char* name) -> std::optional<std::string> {
            auto it = env.find(name);
            if (it == env.end()) return std::nullopt;
            return it->second;
        };
    }
    std::string WriteKeyFile(const std::string& text) {
        const auto path =
            std::filesystem::temp_directory_path() / ("vk6sim-keys-" + std::to_string(::getpid()));
        // The temporary stream closes at the end of this statement, which puts the text on disk
        // before the path is returned.
        std::ofstream(path) << text;
        return path.string();
    }
};

TEST_F(KeySettingsTest, EnvironmentOverKeyFileOverDefaults) {
    // Loaded while the map is still empty, so these are the built-in values that the later
    // comparison needs.
    const auto defaults = vk6sim::LoadKeySettings(Lookup());
    EXPECT_TRUE(vk6sim::IsProgramModeCode(defaults.programModeCode));

    // The file also covers the syntax: a comment line, an empty line, and an equals sign with and
    // without spaces. ID codes come as 16 characters or as 32 hex digits for 16 bytes.
    env["VK6_KEYS_FILE"] = WriteKeyFile(
        "# bench keys\n\nVK6_PROGRAM_MODE_CODE = 111111111\nVK6_PRIMARY_ID_CODE=ABCDEFGHIJKLMNOP\n"
        "VK6_DIAGNOSTIC_ID_CODE=000102030405060708090A0B0C0D0E0F\n");
    // Set in both places with different values, so the result shows which one wins.
    env["VK6_PROGRAM_MODE_CODE"] = "222222222";
    const auto keys = vk6sim::LoadKeySettings(Lookup());
    EXPECT_EQ(keys.programModeCode, "222222222");
    EXPECT_EQ(std::string(keys.primaryId.begin(), keys.primaryId.end()), "ABCDEFGHIJKLMNOP");
    // Neither the file nor the environment names this one, so it must keep its default even though
    // other keys were set.
    EXPECT_EQ(keys.alternateId, defaults.alternateId);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(keys.diagnosticId[i], i);
    std::filesystem::remove(env["VK6_KEYS_FILE"]);
}

TEST_F(KeySettingsTest, MalformedSettingNamesTheVariableNotTheValue) {
    struct Case {
        const char* name;
        const char* value;
    };
    // The values fail for different reasons: eight digits where nine are needed, a letter among
    // the digits, ID codes of 9 and 17 characters, and 32 characters that are not all hex.
    for (const Case& c :
         {Case{"VK6_PROGRAM_MODE_CODE", "12345678"}, Case{"VK6_PROGRAM_MODE_CODE", "12345678X"},
          Case{"VK6_PRIMARY_ID_CODE", "SHORTCODE"}, Case{"VK6_ALTERNATE_ID_CODE", "SEVENTEEN-CHARSXX"},
          Case{"VK6_DIAGNOSTIC_ID_CODE", "ZZ0102030405060708090A0B0C0D0E0F"}}) {
        // Only the case's own variable may be set, or an earlier bad value could be the one that
        // throws.
        env.clear();
        env[c.name] = c.value;
        try {
            vk6sim::LoadKeySettings(Lookup());
            ADD_FAILURE() << c.name << " accepted " << c.value;
        } catch (const vk6sim::KeyError& e) {
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos);
            // Keys are secrets and error text ends up in logs, so the message may name the
            // variable but must not repeat what it held.
            EXPECT_EQ(std::string(e.what()).find(c.value), std::string::npos);
        }
    }
    env.clear();
    // A line without an equals sign is an error and is not skipped, so a mistyped file cannot
    // quietly fall back to the defaults.
    env["VK6_KEYS_FILE"] = WriteKeyFile("VK6_PROGRAM_MODE_CODE 123456789\n");
    EXPECT_THROW(vk6sim::LoadKeySettings(Lookup()), vk6sim::KeyError);
    std::filesystem::remove(env["VK6_KEYS_FILE"]);
}

TEST(FlashModel, ProgrammingRules) {
    FlashModel flash(CpuKind::Rx231, 256 * 1024, {});
    std::vector<uint8_t> page(256, 0x5A);
    struct Case {
        uint32_t address;
        FlashResult result;
    };
    // All cases share one flash and their order matters: the first write succeeds, and the same
    // address then fails because the page is no longer erased. 0xFFFFBF00 is the last user page,
    // and the boot area starts right after it at 0xFFFFC000.
    for (const Case& c : {Case{0xFFFC0000, FlashResult::Ok}, Case{0xFFFC0000, FlashResult::NotErased},
                          Case{0xFFFC0080, FlashResult::Misaligned},
                          Case{0xFFFB0000, FlashResult::OutOfRange}, Case{0xFFFFBF00, FlashResult::Ok},
                          Case{0xFFFFC000, FlashResult::Protected}, Case{0xFFFFFF00, FlashResult::Protected}})
        EXPECT_EQ(flash.ProgramPage(c.address, page.data()), c.result) << std::hex << c.address;
    // The refused second write must have left the first data in place.
    EXPECT_EQ(flash.Read(0xFFFC0000, 256), page);
    EXPECT_EQ(flash.Erase({0xFFFC0000, 0x800}), FlashResult::Ok);
    EXPECT_EQ(flash.Read(0xFFFC0000, 256), std::vector<uint8_t>(256, 0xFF));
    EXPECT_EQ(flash.Erase({0xFFFFC000, 0x800}), FlashResult::Protected);
    EXPECT_FALSE(flash.UserAreaBlank());  // the page at 0xFFFFBF00
    // This 2 KB block runs from 0xFFFFB800 to 0xFFFFBFFF and so contains the page at 0xFFFFBF00,
    // the last one still written.
    EXPECT_EQ(flash.Erase({0xFFFFB800, 0x800}), FlashResult::Ok);
    EXPECT_TRUE(flash.UserAreaBlank());
}

TEST(FlashModel, LockBitsGuardTheirBlockWhileEnabled) {
    FlashModel flash(CpuKind::Rx630, 384 * 1024, {});
    std::vector<uint8_t> page(256, 0x11);
    ASSERT_EQ(flash.SetLockBit(0xFFFF4000), FlashResult::Ok);
    // The bit was set through the block's first address and is read here through its last. Block 8
    // covers 16 KB, and any address inside it stands for the whole block.
    EXPECT_TRUE(flash.LockBitSet(0xFFFF7FFF));
    EXPECT_EQ(flash.ProgramPage(0xFFFF4100, page.data()), FlashResult::Locked);
    EXPECT_EQ(flash.Erase(*vk6sim::NumberedBlock(8, flash.romStart())), FlashResult::Locked);
    // With locking off the erase goes through, and afterwards the block's lock bit is clear as
    // well.
    flash.SetLockingEnabled(false);
    EXPECT_EQ(flash.Erase(*vk6sim::NumberedBlock(8, flash.romStart())), FlashResult::Ok);
    EXPECT_FALSE(flash.LockBitSet(0xFFFF4000));
}

TEST(CpuProfile, NumberedBlocks) {
    struct Case {
        uint32_t number, romStart;
        std::optional<uint32_t> start;
    };
    // Blocks are numbered downwards from the top of memory. The starts give 4 KB for blocks 0 to
    // 7, 16 KB for 8 to 37, 32 KB for 38 to 53 and 64 KB for 54 to 69. A block below the ROM start
    // does not exist: 22 would begin at 0xFFFBC000, under a 256 KB ROM.
    for (const Case& c :
         {Case{0, 0xFFFC0000, 0xFFFFF000}, Case{3, 0xFFFC0000, 0xFFFFC000}, Case{4, 0xFFFC0000, 0xFFFFB000},
          Case{7, 0xFFFC0000, 0xFFFF8000}, Case{8, 0xFFFC0000, 0xFFFF4000}, Case{21, 0xFFFC0000, 0xFFFC0000},
          Case{22, 0xFFFC0000, std::nullopt}, Case{29, 0xFFFA0000, 0xFFFA0000},
          Case{30, 0xFFFA0000, std::nullopt}, Case{37, 0xFFF80000, 0xFFF80000},
          Case{38, 0xFFF80000, std::nullopt}, Case{38, 0xFFF00000, 0xFFF78000},
          Case{53, 0xFFF00000, 0xFFF00000}, Case{54, 0xFFE00000, 0xFFEF0000},
          Case{69, 0xFFE00000, 0xFFE00000}, Case{70, 0xFFE00000, std::nullopt}}) {
        const auto block = vk6sim::NumberedBlock(c.number, c.romStart);
        EXPECT_EQ(block ? std::optional<uint32_t>(block->start) : std::nullopt, c.start) << c.number;
    }
    // This CPU erases in 2 KB steps over the whole ROM: 256 KB / 2 KB = 128.
    EXPECT_EQ(vk6sim::EraseBlocks(CpuKind::Rx231, 0xFFFC0000).size(), 128u);
    // 3 << 19 is 1572864 bytes, or 1.5 MB. The size may have a fraction and a lower-case unit, but
    // must be one of the accepted sizes, which 24K is not.
    EXPECT_EQ(vk6sim::ParseRomSize("1.5m"), 3u << 19);
    EXPECT_FALSE(vk6sim::ParseRomSize("24K"));
}

TEST(EepromModel, KindsAreSlicesOfTheDataBlock) {
    vk6sim::EepromModel e(vk6sim::kSampleVersionOld);
    const auto all = *e.Read(255, 1, 62);
    struct Case {
        uint8_t kind;
        int first, count;
    };
    // Kinds 0 to 3 lie end to end and fill the block: 20 + 10 + 8 + 24 = 62 words. Word numbers
    // start at 1, hence the - 1 when indexing.
    for (const Case& c : {Case{0, 1, 20}, Case{1, 21, 10}, Case{2, 31, 8}, Case{3, 39, 24}}) {
        const auto words = e.Read(c.kind, 1, static_cast<uint8_t>(c.count));
        ASSERT_TRUE(words) << int(c.kind);
        EXPECT_TRUE(std::equal(words->begin(), words->end(), all.begin() + c.first - 1)) << int(c.kind);
        // One word past the end of a kind fails the whole read; it neither runs into the next kind
        // nor returns a shortened result.
        EXPECT_FALSE(e.Read(c.kind, 1, static_cast<uint8_t>(c.count + 1))) << int(c.kind);
    }
    EXPECT_FALSE(e.Write(254, 1, {1}));
    EXPECT_FALSE(e.Read(0, 0, 1));
    EXPECT_TRUE(e.Write(3, 24, {0xBEEF}));
    // Word 24 of kind 3 is word 39 + 23 = 62 of the block, index 61. This shows that writes use
    // the same mapping as reads.
    EXPECT_EQ(e.data()[61], 0xBEEF);
}

TEST(EepromModel, InitialiseRefreshesFirmwareWordsThenCopies) {
    vk6sim::EepromModel e(vk6sim::kSampleVersionOld);
    // Saved first, because initialising changes the factory copy itself and the untouched words
    // are compared with their old values.
    const auto factoryBefore = e.factory();
    const auto fresh = vk6sim::FirmwareDefaults(vk6sim::kSampleVersionNew);
    e.Initialise(fresh, std::nullopt);
    for (int w = 1; w <= 62; ++w) {
        // Only the firmware's own words take the new defaults, the others keep the module's
        // factory values. Both copies must then agree, since the data is copied from the refreshed
        // factory block.
        const uint16_t expected = vk6sim::IsFirmwareDefaultWord(w) ? fresh[w - 1] : factoryBefore[w - 1];
        EXPECT_EQ(e.factory()[w - 1], expected) << w;
        EXPECT_EQ(e.data()[w - 1], expected) << w;
    }
    // If both versions had the same defaults, the loop above would pass even without a refresh.
    EXPECT_NE(fresh, vk6sim::FirmwareDefaults(vk6sim::kSampleVersionOld));
    // Makes the data differ from the factory copy first, so that the reset has something to undo.
    EXPECT_TRUE(e.Write(255, 1, {0x1234}));
    e.FactoryReset();
    EXPECT_EQ(e.data(), e.factory());
}

TEST(EepromModel, TheSerialNumberMakesTheFactoryDataTheModulesOwn) {
    const vk6sim::EepromModel plain(vk6sim::kSampleVersionOld);
    const vk6sim::EepromModel a(vk6sim::kSampleVersionOld, 0x00021001);
    const vk6sim::EepromModel b(vk6sim::kSampleVersionOld, 0x00021002);
    EXPECT_NE(a.factory(), b.factory());
    for (int w = 1; w <= 62; ++w) {
        const bool serialWord = w == 1 || w == 2;
        // Compares two booleans, so it fails both when a serial word stays the same and when any
        // other word changes.
        EXPECT_EQ(a.factory()[w - 1] != plain.factory()[w - 1], serialWord) << w;
    }
    // The serial number is XORed in, low half into word 1 and high half into word 2: 0x00021001
    // splits into 0x1001 and 0x0002.
    EXPECT_EQ(a.factory()[0], plain.factory()[0] ^ 0x1001);
    EXPECT_EQ(a.factory()[1], plain.factory()[1] ^ 0x0002);
    EXPECT_EQ(vk6sim::ParseOptions({"--serial", "4097"}).config.serial, 4097u);
}

TEST(Options, MapOntoConfig) {
    // Mixes the two accepted forms, a separate value and an equals sign, along with flags that
    // take no value. The lower-case CPU name must be accepted too.
    const auto o = vk6sim::ParseOptions({"--com",
                                         "7",
                                         "--state",
                                         "/tmp/rw",
                                         "--cpu",
                                         "rx630",
                                         "--rom-size",
                                         "512K",
                                         "--speed=38400",
                                         "--model",
                                         "XYZ",
                                         "--no-wire-timing",
                                         "--nak-page",
                                         "3",
                                         "--corrupt-rate",
                                         "0.25",
                                         "--wrong-crc",
                                         "--id-code",
                                         "primary",
                                         "--page-program-us",
                                         "900",
                                         "--report",
                                         "r.json"});
    EXPECT_EQ(o.config.comNumber, 7);
    EXPECT_EQ(o.config.stateDir, "/tmp/rw");
    EXPECT_EQ(o.config.cpu, CpuKind::Rx630);
    EXPECT_EQ(o.config.romSize, 512u * 1024);
    EXPECT_EQ(o.config.readerSpeed, 38400u);
    // Padded with spaces to the nine characters that the model reply carries.
    EXPECT_EQ(o.config.model, "XYZ      ");
    EXPECT_FALSE(o.config.wireTiming);
    EXPECT_EQ(o.config.faults.nakPage, 3u);
    EXPECT_DOUBLE_EQ(o.config.faults.corruptRate, 0.25);
    EXPECT_TRUE(o.config.faults.wrongCrc);
    EXPECT_EQ(o.idCodeSpec, "primary");
    EXPECT_EQ(o.config.times.pageProgramUs, 900u);
    EXPECT_EQ(o.reportPath, "r.json");
    // Timing is on by default, which shows that the false above came from the flag.
    EXPECT_TRUE(vk6sim::ParseOptions({}).config.wireTiming);

    // Each list breaks one rule, such as an unknown option, a missing value, a rate above 1 or a
    // model name over nine characters. All must end in the same exception type, so a caller needs
    // one handler.
    for (const auto& bad : std::vector<std::vector<std::string>>{{"--bogus"},
                                                                 {"--com"},
                                                                 {"--cpu", "RX111"},
                                                                 {"--rom-size", "3K"},
                                                                 {"--corrupt-rate", "2"},
                                                                 {"--program-mode-code", "12"},
                                                                 {"--speed", "x"},
                                                                 {"--model", "TOO-LONG-NAME"}})
        EXPECT_THROW(vk6sim::ParseOptions(bad), vk6sim::UsageError) << bad[0];
}

// Arbitrary bytes at arbitrary speeds, in both modes: the core must neither crash nor read out of bounds
// (the sanitizer builds make the second visible).
TEST(Turnaround, SummaryOfSamples) {
    using us = std::chrono::microseconds;
    struct Case {
        std::vector<int> samplesUs;
        uint64_t count, pauses;
        int meanUs, medianUs, p99Us, maxUs;
    };
    std::vector<int> hundred;  // 1 .. 100 us, shuffled: the order of arrival does not matter
    for (int i = 100; i >= 1; --i) hundred.push_back(i);
    std::vector<int> withTail(hundred);
    withTail.push_back(9999);   // just under a pause: a slow turnaround, in the figures
    withTail.push_back(10000);  // from there on a pause, kept out
    withTail.push_back(500000);
    // Percentiles use the nearest rank, rounded up. With the tail there are 101 samples: the
    // median is the 51st and the 99th percentile the 100th, still 100 us, while 9999 shows only in
    // the maximum and the mean (15049 / 101 = 149). With no samples left, every figure is zero.
    for (const Case& c : {
             Case{{}, 0, 0, 0, 0, 0, 0},
             Case{{40}, 1, 0, 40, 40, 40, 40},
             Case{{30, 10, 20}, 3, 0, 20, 20, 30, 30},
             Case{{10, 20, 30, 40}, 4, 0, 25, 20, 40, 40},  // nearest rank: the lower middle
             Case{hundred, 100, 0, 50, 50, 99, 100},
             Case{withTail, 101, 2, 149, 51, 100, 9999},
             Case{{10000, 20000}, 0, 2, 0, 0, 0, 0},
         }) {
        std::vector<std::chrono::nanoseconds> samples;
        for (int v : c.samplesUs) samples.push_back(us(v));
        const vk6sim::TurnaroundSummary s = vk6sim::SummarizeTurnarounds(samples);
        SCOPED_TRACE(c.samplesUs.size());
        EXPECT_EQ(s.count, c.count);
        EXPECT_EQ(s.pauses, c.pauses);
        // The cast cuts off the fraction: the mean of 1 to 100 is 50.5 us and is compared as 50.
        EXPECT_EQ(std::chrono::duration_cast<us>(s.mean).count(), c.meanUs);
        EXPECT_EQ(s.median, us(c.medianUs));
        EXPECT_EQ(s.p99, us(c.p99Us));
        EXPECT_EQ(s.max, us(c.maxUs));
    }
}

TEST(Turnaround, OnlyTheFirstFrameAfterACompleteReplyCounts) {
    using us = std::chrono::microseconds;
    const vk6sim::TimePoint t0{};
    vk6sim::TurnaroundMeter meter;
    meter.HostSent(t0);  // nothing answered yet: no sample
    meter.ReplyEnded(t0 + us(100));
    meter.HostSent(t0 + us(130));  // 30 us
    meter.HostSent(t0 + us(140));  // the same frame's later bytes: no sample
    meter.ReplyEnded(t0 + us(200));
    // Withdraws the reply end just recorded, so the host byte at 250 us gives no sample although
    // it follows a reply.
    meter.ReplyPending();  // the module had more to say: that reply was not complete
    meter.HostSent(t0 + us(250));
    meter.ReplyEnded(t0 + us(300));
    meter.ReplyEnded(t0 + us(400));  // its last byte counts
    meter.HostSent(t0 + us(450));    // 50 us
    meter.ReplyEnded(t0 + us(500));
    meter.HostSent(t0 + us(500) + std::chrono::milliseconds(300));  // a reset wait: a pause
    const vk6sim::TurnaroundSummary s = meter.Summary();
    EXPECT_EQ(s.count, 2u);
    // 300 ms is far above the 10 ms limit, so it is counted as a pause and left out of the median,
    // maximum and mean.
    EXPECT_EQ(s.pauses, 1u);
    // With two samples the nearest rank is the lower one, 30, while the mean is 40.
    EXPECT_EQ(s.median, us(30));
    EXPECT_EQ(s.max, us(50));
    EXPECT_EQ(s.mean, us(40));
}

// There are no expectations here: the test passes by reaching the end. It feeds 40 x 20000 bytes,
// and a failing run can be repeated because everything follows from the seed.
TEST(DeviceCore, SurvivesArbitraryInput) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        vk6sim::SimConfig config;
        config.programModeCode = "123456789";
        // The CPU changes with every third seed, firmware content and line speed with every second
        // one. Over six seeds both CPUs run with and without firmware.
        config.cpu = seed % 3 == 0 ? CpuKind::Rx630 : CpuKind::Rx231;
        config.romSize = 384 * 1024;
        std::vector<uint8_t> content;
        if (seed % 2 == 0) content = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionOld);
        auto start = vk6sim::Clock::now();
        vk6sim::Device device(config, "123456789",
                              std::make_unique<FlashModel>(config.cpu, config.romSize, content),
                              std::make_unique<vk6sim::EepromModel>(vk6sim::kSampleVersionOld), start);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        const vk6sim::LineSettings line{seed % 2 ? 19200u : 9600u, false};
        for (int i = 0; i < 20000; ++i) {
            // Bias toward bytes the parsers care about so deep paths are reached.
            static const uint8_t kInteresting[] = {0x00, 0x55, 0x02, 0x03, 0x0D, 0x4E, 0x4F,
                                                   0x10, 0x50, 0x52, 0x58, 0x59, 0x3F, 0x40,
                                                   0x43, 0x48, 0x9F, 0x9D, 0xFF, 0x06};
            // Two bytes in three are fully random, the third comes from the list. Without that
            // share, valid command starts would be rare and most input would be dropped early.
            const uint8_t b =
                rng() % 3 ? static_cast<uint8_t>(rng()) : kInteresting[rng() % std::size(kInteresting)];
            // Time is passed in and not waited for, so 20000 steps of 600 us cover 12 simulated
            // seconds without any sleeping.
            device.Receive(b, line, start + std::chrono::microseconds(i * 600));
            // Output is taken after every byte, so replies do not pile up in the device and the
            // sending path is exercised as well.
            device.TakeOutput();
        }
    }
}

}  // namespace
