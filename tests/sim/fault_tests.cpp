// Every fault option doing what it says, over the pty.
#include <gtest/gtest.h>

#include <functional>

#include "sim/sample_firmware.h"
#include "tests/sim/sim_rig.h"

namespace {

using namespace vk6test;
using vk6sim::FaultConfig;
using vk6sim::Mode;

// The byte before the closing 0x0D is the low byte of the sum of all the bytes before it: 0x02 +
// 0x00 + 0x4F + 0x02 + 0x90 + 0x00 + 0x03 = 0xE6. Change any byte here or in the next frame and
// that sum has to be worked out again.
const Bytes kRomVersion = {0x02, 0x00, 0x4F, 0x02, 0x90, 0x00, 0x03, 0xE6, 0x0D};
const Bytes kModelName = {0x02, 0x00, 0x4F, 0x01, 0x93, 0x03, 0xE8, 0x0D};

// Builds one page command of 262 bytes: 0x50, the address high byte first, 256 copies of the fill
// byte, then the checksum. Resizing to 261 (1 + 4 + 256) does the filling, and the sum is taken
// before it is appended, so it covers the command, address and data. A fill of 0xFF would look the
// same as erased flash, so callers pass other values.
Bytes PageFrame(uint32_t address, uint8_t fill) {
    Bytes f = Concat({0x50}, Be32(address));
    f.resize(261, fill);
    f.push_back(ComplementSum(f));
    return f;
}

// One fault on the reader firmware. The first function edits the fault settings before the
// simulator starts, the second talks to the running rig; the name becomes part of the test's name.
struct ReaderFaultCase {
    const char* name;
    std::function<void(FaultConfig&)> set;
    std::function<void(Rig&)> check;
};

class ReaderFaults : public ::testing::TestWithParam<ReaderFaultCase> {};

// The fault has to be set before StartRig, which is handed the finished configuration. An ASSERT
// inside a check leaves just that lambda, so the check stays the last step here.
TEST_P(ReaderFaults, Behaves) {
    auto config = BaseConfig();
    GetParam().set(config.faults);
    Rig rig = StartRig(config);
    GetParam().check(rig);
}

const ReaderFaultCase kReaderFaults[] = {
    {"silent", [](FaultConfig& f) { f.silent = true; },
     [](Rig& r) {
         // Three different requests are tried one after another, so a simulator that ignores just
         // one kind of frame would not pass.
         for (const Bytes& frame : {ProbeFrame(), kRomVersion, kModelName}) {
             r.wire->Send(frame);
             EXPECT_TRUE(r.wire->ReadUntilQuiet().empty());
         }
     }},
    {"only_speed", [](FaultConfig& f) { f.onlySpeed = 38400; },
     [](Rig& r) {
         r.wire->Send(ProbeFrame());
         EXPECT_TRUE(r.wire->ReadUntilQuiet().empty()) << "the firmware's own 19200 is not the one";
     }},
    {"ack_second_mode_set", [](FaultConfig& f) { f.ackSecondModeSet = true; },
     [](Rig& r) {
         r.wire->Send(ProbeFrame());
         EXPECT_TRUE(r.wire->ReadUntilQuiet().empty());
         // Byte 2 of a reply carries the outcome: 0x30 here for an accepted command, 0x34 in the
         // refusal cases below. The probe is sent twice more to show that just the first one is
         // ignored.
         EXPECT_EQ(r.wire->Exchange(ProbeFrame(), 8)[2], 0x30);
         EXPECT_EQ(r.wire->Exchange(ProbeFrame(), 8)[2], 0x30);
     }},
    {"no_rom_version", [](FaultConfig& f) { f.noRomVersion = true; },
     [](Rig& r) {
         r.wire->Send(kRomVersion);
         EXPECT_TRUE(r.wire->ReadUntilQuiet().empty());
         // The model name is still answered in full, which tells this fault apart from a silent
         // module.
         EXPECT_EQ(r.wire->Exchange(kModelName, 17).size(), 17u);
     }},
    {"other_model", [](FaultConfig& f) { f.otherModel = true; },
     [](Rig& r) {
         const Bytes reply = r.wire->Exchange(kModelName, 17);
         ASSERT_EQ(reply.size(), 17u);
         EXPECT_EQ(reply[2], 0x30);
         // The name fills nine characters, bytes 5 to 13 of the reply, padded with spaces. The
         // reply is otherwise accepted as normal, so the text is what gives the other model away.
         EXPECT_NE(std::string(reply.begin() + 5, reply.begin() + 14), "M517H9   ");
     }},
    {"reject_program_code", [](FaultConfig& f) { f.rejectProgramCode = true; },
     [](Rig& r) {
         EXPECT_EQ(r.wire->Exchange(SetProgramModeFrame(kProgramModeCode), 8)[2], 0x34);
         // A refusal has to leave the mode alone as well as answer 0x34.
         EXPECT_EQ(r.sim->mode(), Mode::ReaderFirmware);
     }},
    {"refuse_eeprom_init", [](FaultConfig& f) { f.refuseEepromInit = true; },
     [](Rig& r) {
         const auto before = r.sim->eepromData();
         EXPECT_EQ(r.wire->Exchange({0x02, 0x00, 0x4E, 0x01, 0x71, 0x03, 0xC5, 0x0D}, 8)[2], 0x34);
         EXPECT_EQ(r.sim->eepromData(), before);
     }},
    {"reply_split", [](FaultConfig& f) { f.replySplit = 4, f.replySplitGapMs = 600; },
     [](Rig& r) {
         // The reply of 17 bytes comes as 4, a pause of 600 ms, then 13. The 100 ms read falls
         // inside the pause, and the long read that follows has to outlast the rest of it. Byte 4,
         // the first of the second piece, repeats the 0x93 of the request, so the pieces join
         // without loss.
         r.wire->Send(kModelName);
         const Bytes first = r.wire->Read(4);
         EXPECT_EQ(first.size(), 4u);
         EXPECT_TRUE(r.wire->Read(1, std::chrono::milliseconds(100)).empty())
             << "a gap after the first piece";
         const Bytes whole = Concat(first, r.wire->Read(13, std::chrono::milliseconds(5000)));
         ASSERT_EQ(whole.size(), 17u);
         EXPECT_EQ(whole[4], 0x93);
         EXPECT_EQ(std::string(whole.begin() + 5, whole.begin() + 14), "M517H9   ");
     }},
    {"reply_delay", [](FaultConfig& f) { f.replyDelayMs = 600; },
     [](Rig& r) {
         // The 100 ms read ends well before the 600 ms delay does; the 3000 ms read then covers
         // what is left of it.
         r.wire->Send(ProbeFrame());
         EXPECT_TRUE(r.wire->Read(1, std::chrono::milliseconds(100)).empty()) << "not yet";
         EXPECT_EQ(r.wire->Read(8, std::chrono::milliseconds(3000)).size(), 8u);
     }},
};

INSTANTIATE_TEST_SUITE_P(Faults, ReaderFaults, ::testing::ValuesIn(kReaderFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BootFaults, RefusedBitRateMatching) {
    auto config = BaseConfig();
    config.faults.refuseBitRateMatch = true;
    Rig rig = StartRig(config);
    ASSERT_NO_FATAL_FAILURE(EnterBootProgram(rig));
    // All thirty zero bytes go out before listening, so a reply to any one of them would show up
    // in the single read below.
    for (int i = 0; i < 30; ++i) rig.wire->Send({0x00});
    EXPECT_TRUE(rig.wire->ReadUntilQuiet().empty());
}

TEST(BootFaults, OnlySpeedStopsTheNewBitRate) {
    auto config = BaseConfig();
    config.faults.onlySpeed = 19200;
    Rig rig = StartRig(config);
    ASSERT_NO_FATAL_FAILURE(EnterBootProgram(rig));
    ASSERT_NO_FATAL_FAILURE(MatchBitRate(rig));
    ASSERT_EQ(rig.wire->Exchange(BootFrame(0x10, {'8', 'a', '0', '2'}), 1), Bytes{0x46});
    // The new speed is given in hundreds of bits per second, high byte first: 0x04 0x80 is 1152,
    // hence 115200. The 0x06 answer still comes at the old speed, so the port may change over only
    // after it has been read.
    ASSERT_EQ(rig.wire->Exchange(BootFrame(0x3F, {0x04, 0x80, 0, 0, 2, 2, 1}), 1), Bytes{0x06});
    rig.wire->SetSpeed(115200);
    // This byte is the first one sent at the new speed, and the fault lets nothing but 19200
    // through, so it meets silence.
    rig.wire->Send({0x06});
    EXPECT_TRUE(rig.wire->ReadUntilQuiet().empty());
}

// Erase and page faults count their commands from 1 and fire once.
struct FlashFaultCase {
    const char* name;
    std::function<void(FaultConfig&)> set;
    bool erase;        // erase commands, else page commands
    Bytes thirdReply;  // reply to the third command
    bool thirdDone;    // whether the third command changed the flash
};

class FlashFaults : public ::testing::TestWithParam<FlashFaultCase> {};

// Sends four commands with the fault set on the third. The first two show that it does not fire
// early, the fourth that it is spent and that the command loop still works after a refusal or a
// lost reply.
TEST_P(FlashFaults, ThirdCommand) {
    const auto& c = GetParam();
    auto config = BaseConfig();
    c.set(config.faults);
    Rig rig = StartRig(config);
    ASSERT_NO_FATAL_FAILURE(EnterCommandState(rig));
    const uint32_t romStart = rig.sim->romStart();
    // Pages go onto erased flash, so that area is cleared first and 0x43 then opens programming.
    // The erase cases keep the old contents and open with 0x48; on a blank area a refused erase
    // could not be told from a completed one.
    if (!c.erase) {
        ASSERT_NO_FATAL_FAILURE(EraseUserArea(rig));
        ASSERT_EQ(rig.wire->Exchange({0x43}, 1), Bytes{0x06});
    } else {
        ASSERT_EQ(rig.wire->Exchange({0x48}, 1), Bytes{0x06});
    }
    for (int k = 1; k <= 4; ++k) {
        // Erase: 2 KB blocks from the top of the user area down (old firmware there); program: pages upward.
        const uint32_t address = c.erase ? 0xFFFFB800 - 0x800 * (k - 1) : romStart + 0x100 * (k - 1);
        const Bytes frame =
            c.erase ? BootFrame(0x59, Be32(address)) : PageFrame(address, static_cast<uint8_t>(k));
        // A dropped reply has length zero, but one byte is still asked for, so that a reply which
        // should not come would be caught. A refusal asks for its two bytes.
        const size_t expected = k == 3 ? std::max<size_t>(c.thirdReply.size(), 1) : 1;
        const Bytes reply = rig.wire->Exchange(frame, expected);
        const auto flash = rig.sim->flash();
        const size_t off = address - romStart;
        // An erase counts as done when all 2048 bytes of the block read 0xFF. For a page the first
        // byte is enough: it is k, from 1 to 4, if written and 0xFF if not.
        const bool done = c.erase ? std::all_of(flash.begin() + off, flash.begin() + off + 0x800,
                                                [](uint8_t b) { return b == 0xFF; })
                                  : flash[off] == k;
        if (k == 3) {
            EXPECT_EQ(reply, c.thirdReply);
            EXPECT_EQ(done, c.thirdDone);
        } else {
            EXPECT_EQ(reply, Bytes{0x06}) << k;
            EXPECT_TRUE(done) << k;
        }
    }
    // The first letter of the case name picks the report entry to look for, so a new case must
    // start with "n" exactly when it tests a refusal.
    EXPECT_NE(rig.sim->reportJson().find(c.name[0] == 'n' ? "\"nak-" : "\"drop-"), std::string::npos);
}

// A refusal starts with the command byte with its top bit set: 0x59 becomes 0xD9 and 0x50 becomes
// 0xD0. A refused command leaves the flash as it was, while a dropped reply hides one that was
// carried out.
const FlashFaultCase kFlashFaults[] = {
    {"nak_erase", [](FaultConfig& f) { f.nakErase = 3; }, true, {0xD9, 0x51}, false},
    {"drop_erase", [](FaultConfig& f) { f.dropErase = 3; }, true, {}, true},
    {"nak_page", [](FaultConfig& f) { f.nakPage = 3; }, false, {0xD0, 0x53}, false},
    {"drop_page", [](FaultConfig& f) { f.dropPage = 3; }, false, {}, true},
};

INSTANTIATE_TEST_SUITE_P(Faults, FlashFaults, ::testing::ValuesIn(kFlashFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BootFaults, CorruptedPageOnlyTheCrcCatches) {
    auto config = BaseConfig();
    config.faults.corruptPage = 2;
    Rig rig = StartRig(config);
    ASSERT_NO_FATAL_FAILURE(EnterCommandState(rig));
    ASSERT_NO_FATAL_FAILURE(EraseUserArea(rig));
    const auto image = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionNew);
    ProgramImage(rig, image, 0xFFFC0000);  // every page acknowledged
    const auto flash = rig.sim->flash();
    int differing = 0;
    // 0x3C000 bytes is the user area, 960 pages of 256 from 0xFFFC0000 to 0xFFFFBFFF. Each
    // comparison adds 0 or 1, so the total is the number of bytes that differ.
    for (size_t i = 0; i < 0x3C000; ++i) differing += flash[i] != image[i];
    EXPECT_EQ(differing, 1);
    const uint16_t crc = CrcX25Bitwise(image.data(), 0x3C000);
    const Bytes reply = rig.wire->Exchange({0x9F}, 3);
    ASSERT_EQ(reply.size(), 3u);
    // The CRC follows the 0x9F high byte first. It must differ from the CRC of the image yet equal
    // that of the flash: the module reports truthfully on damaged contents.
    EXPECT_NE(reply[1] << 8 | reply[2], crc);
    EXPECT_EQ(reply[1] << 8 | reply[2], rig.sim->flashCrc());
}

TEST(BootFaults, CrcBlindPageKeepsTheCrcButNotTheSum) {
    auto config = BaseConfig();
    config.faults.crcBlindPage = 2;
    Rig rig = StartRig(config);
    ASSERT_NO_FATAL_FAILURE(EnterCommandState(rig));
    ASSERT_NO_FATAL_FAILURE(EraseUserArea(rig));
    const auto image = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionNew);
    ProgramImage(rig, image, 0xFFFC0000);  // every page acknowledged
    const auto flash = rig.sim->flash();
    int differing = 0;
    // Plain 32-bit sums cannot wrap here: 0x3C000 bytes of 0xFF add up to 62,668,800.
    uint32_t flashSum = 0;
    uint32_t imageSum = 0;
    for (size_t i = 0; i < 0x3C000; ++i) {
        differing += flash[i] != image[i];
        flashSum += flash[i];
        imageSum += image[i];
    }
    // A 16-bit CRC catches any change confined to 16 neighbouring bits, so altering two adjacent
    // bytes would always show. Three bytes leave room for a change it misses.
    EXPECT_EQ(differing, 3);
    EXPECT_NE(flashSum, imageSum);
    const Bytes reply = rig.wire->Exchange({0x9F}, 3);
    ASSERT_EQ(reply.size(), 3u);
    EXPECT_EQ(reply[1] << 8 | reply[2], CrcX25Bitwise(image.data(), 0x3C000));
}

TEST(BootFaults, WrongCrcReply) {
    auto config = BaseConfig();
    config.faults.wrongCrc = true;
    Rig rig = StartRig(config);
    ASSERT_NO_FATAL_FAILURE(EnterCommandState(rig));
    const Bytes reply = rig.wire->Exchange({0x9F}, 3);
    ASSERT_EQ(reply.size(), 3u);
    EXPECT_EQ(reply[0], 0x9F);
    // Nothing was programmed, so the flash is intact and the reply itself is what is wrong. Its
    // leading 0x9F stays right, so a tool sees the fault only by comparing the value.
    EXPECT_NE(reply[1] << 8 | reply[2], rig.sim->flashCrc());
}

TEST(BootFaults, RandomCorruptionIsDeterministicPerSeed) {
    // Each run starts a fresh rig, so the random draws begin again from the seed. The replies are
    // read away and ignored; what is compared is the simulator's frame log.
    auto run = [](uint64_t seed) {
        auto config = BaseConfig();
        config.faults.corruptRate = 0.5;
        config.seed = seed;
        Rig rig = StartRig(config);
        for (int i = 0; i < 5; ++i) {
            rig.wire->Send(kModelName);
            rig.wire->ReadUntilQuiet();
        }
        std::vector<Bytes> seen;
        for (const auto& f : rig.sim->frameLog()) seen.push_back(f.bytes);
        return seen;
    };
    const auto a = run(7), b = run(7), c = run(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    Bytes all;
    // The logged frames are joined into one stream before the comparison, so a mere difference in
    // where frames are cut cannot pass for damage.
    for (const auto& f : a) all.insert(all.end(), f.begin(), f.end());
    Bytes clean;
    for (int i = 0; i < 5; ++i) clean.insert(clean.end(), kModelName.begin(), kModelName.end());
    EXPECT_NE(all, clean) << "bytes were damaged on the way in";
}

}  // namespace

// A USB serial adapter between module and tool holds a short reply until its latency timer runs out.
TEST(AdapterLatency, HoldsAShortReplyUntilTheTimer) {
    vk6sim::SimConfig config = vk6test::BaseConfig();
    config.adapterLatencyMs = 600;
    vk6test::Rig rig = vk6test::StartRig(config);
    rig.wire->Send(vk6test::ProbeFrame());
    // 300 ms is half the adapter's 600 ms timer, so the reply must still be held back; the next
    // read waits long enough for all 8 bytes.
    EXPECT_TRUE(rig.wire->Read(1, std::chrono::milliseconds(300)).empty()) << "held by the adapter";
    EXPECT_EQ(rig.wire->Read(8, std::chrono::milliseconds(5000)).size(), 8u);
}

namespace {

// The ordinal line faults on pages: the second page frame meets the fault, the first and third do not.
enum class PageAfter { Blank, AsSent, FirstHalf };

// The name does double duty: with its hyphens it is the entry expected in the simulator's report,
// and with underscores it names the test.
struct LinePageCase {
    const char* name;
    std::function<void(FaultConfig&)> set;
    Bytes secondReply;  // what the second page frame is answered with
    PageAfter second;   // what the flash holds at the second page afterwards
};

class LinePageFaults : public ::testing::TestWithParam<LinePageCase> {};

TEST_P(LinePageFaults, SecondPage) {
    const auto& c = GetParam();
    auto config = BaseConfig();
    c.set(config.faults);
    Rig rig = StartRig(config);
    ASSERT_NO_FATAL_FAILURE(EnterCommandState(rig));
    ASSERT_NO_FATAL_FAILURE(EraseUserArea(rig));
    ASSERT_EQ(rig.wire->Exchange({0x43}, 1), Bytes{0x06});
    const uint32_t romStart = rig.sim->romStart();
    for (uint8_t k = 1; k <= 3; ++k) {
        const uint32_t address = romStart + 0x100u * (k - 1);
        rig.wire->Send(PageFrame(address, k));
        // Reads until the line falls quiet instead of asking for a set length, so surplus bytes
        // would show as well as missing ones.
        const Bytes reply = rig.wire->ReadUntilQuiet();
        const auto flash = rig.sim->flash();
        const auto page = flash.begin() + (address - romStart);
        // Tests a half-open range of offsets within the current page: 0 to 128 is the first half,
        // 128 to 256 the second.
        const auto filled = [&](size_t from, size_t to, uint8_t value) {
            return std::all_of(page + static_cast<std::ptrdiff_t>(from),
                               page + static_cast<std::ptrdiff_t>(to),
                               [value](uint8_t b) { return b == value; });
        };
        // The third page has to work as usual even after a lost or half-written second one, which
        // shows that the simulator is ready for the next frame.
        if (k != 2) {
            EXPECT_EQ(reply, Bytes{0x06}) << int(k);
            EXPECT_TRUE(filled(0, 256, k)) << int(k);
            continue;
        }
        EXPECT_EQ(reply, c.secondReply);
        switch (c.second) {
            case PageAfter::Blank:
                EXPECT_TRUE(filled(0, 256, 0xFF));
                break;
            case PageAfter::AsSent:
                EXPECT_TRUE(filled(0, 256, k));
                break;
            case PageAfter::FirstHalf:
                EXPECT_TRUE(filled(0, 128, k));
                EXPECT_TRUE(filled(128, 256, 0xFF));
                break;
        }
    }
    EXPECT_NE(rig.sim->reportJson().find(std::string("\"") + c.name + "\""), std::string::npos)
        << rig.sim->reportJson();
}

// What the tool hears and what the flash holds part ways here. A damaged acknowledgement, 0x06
// with its lowest bit flipped to 0x07, belongs to a page written in full, and silence may mean a
// page that is blank or one written for its first 128 bytes.
const LinePageCase kLinePageFaults[] = {
    {"lose-page", [](FaultConfig& f) { f.losePage = 2; }, {}, PageAfter::Blank},
    {"bad-sum-page", [](FaultConfig& f) { f.badSumPage = 2; }, {0xD0, 0x11}, PageAfter::Blank},
    {"damage-page-ack", [](FaultConfig& f) { f.damagePageAck = 2; }, {0x07}, PageAfter::AsSent},
    {"part-page-lose-ack", [](FaultConfig& f) { f.partPageLoseAck = 2; }, {}, PageAfter::FirstHalf},
};

// GoogleTest does not accept hyphens in the names of parameterized tests, so they are replaced
// here and not in the table, where the report check needs them.
INSTANTIATE_TEST_SUITE_P(Faults, LinePageFaults, ::testing::ValuesIn(kLinePageFaults), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

}  // namespace

// A fault with lineFaultTimes fires on that many in a row: the same page sent again is the next frame.
TEST(LineFaults, TimesRepeatAFaultOnTheFramesThatFollow) {
    auto config = BaseConfig();
    config.faults.badSumPage = 1;
    config.faults.lineFaultTimes = 2;
    Rig rig = StartRig(config);
    ASSERT_NO_FATAL_FAILURE(EnterCommandState(rig));
    ASSERT_NO_FATAL_FAILURE(EraseUserArea(rig));
    ASSERT_EQ(rig.wire->Exchange({0x43}, 1), Bytes{0x06});
    const Bytes page = PageFrame(rig.sim->romStart(), 0x5A);
    // Frames 1 and 2 meet the fault and the third is programmed. The extra parentheses keep the
    // macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(rig.wire->Exchange(page, 2), (Bytes{0xD0, 0x11}));
    EXPECT_EQ(rig.wire->Exchange(page, 2), (Bytes{0xD0, 0x11}));
    EXPECT_EQ(rig.wire->Exchange(page, 1), Bytes{0x06});
    EXPECT_EQ(rig.sim->flash()[0], 0x5A);
}

// The answers damaged after they were made: the first byte or the value of the CRC, the sum's and the
// memory read's checksum byte; each fires once.
TEST(LineFaults, DamagedAnswersOfTheChecks) {
    const auto exchangeTwice = [](const std::function<void(FaultConfig&)>& set, const Bytes& ask,
                                  size_t length) {
        // Puts the same question twice to a fresh rig. The fault is set to the first answer, so
        // the second serves as the reference for the undamaged bytes. The lambda returns a value,
        // which rules out ASSERT macros inside it; the callers check the lengths.
        auto config = BaseConfig();
        set(config.faults);
        Rig rig = StartRig(config);
        EnterCommandState(rig);
        const Bytes first = rig.wire->Exchange(ask, length);
        const Bytes second = rig.wire->Exchange(ask, length);
        return std::pair{first, second};
    };
    {
        const auto [damaged, good] = exchangeTwice([](FaultConfig& f) { f.damageCrcReply = 1; }, {0x9F}, 3);
        ASSERT_EQ(good.size(), 3u);
        // The first byte has its lowest bit flipped, 0x9F to 0x9E, while the CRC behind it stays
        // right. The next block is the reverse: a correct first byte and one flipped bit in the
        // low byte of the CRC.
        EXPECT_EQ(damaged, (Bytes{0x9E, good[1], good[2]}));
    }
    {
        const auto [damaged, good] = exchangeTwice([](FaultConfig& f) { f.damageCrcValue = 1; }, {0x9F}, 3);
        ASSERT_EQ(good.size(), 3u);
        EXPECT_EQ(damaged, (Bytes{0x9F, good[1], static_cast<uint8_t>(good[2] ^ 0x01)}));
    }
    {
        const auto [damaged, good] = exchangeTwice([](FaultConfig& f) { f.damageSumReply = 1; }, {0x4B}, 7);
        ASSERT_EQ(good.size(), 7u);
        // Confirms first that the last of the 7 bytes really is the checksum of the six before it,
        // so the difference found below is a checksum that no longer fits intact data.
        EXPECT_EQ(ComplementSum(Bytes(good.begin(), good.end() - 1)), good.back());
        EXPECT_EQ(Bytes(damaged.begin(), damaged.end() - 1), Bytes(good.begin(), good.end() - 1));
        EXPECT_NE(damaged.back(), good.back());
    }
    {
        // Asks for 256 bytes from 0xFFFFC000, both numbers high byte first. The answer is 262
        // bytes long, the data plus six bytes of framing.
        const Bytes read = BootFrame(0x52, Concat({0x01}, Concat(Be32(0xFFFFC000u), Be32(256))));
        const auto [damaged, good] = exchangeTwice([](FaultConfig& f) { f.damageReadReply = 1; }, read, 262);
        ASSERT_EQ(good.size(), 262u);
        EXPECT_EQ(Bytes(damaged.begin(), damaged.end() - 1), Bytes(good.begin(), good.end() - 1));
        EXPECT_NE(damaged.back(), good.back());
    }
}

TEST(LineFaults, DamagedVersionAnswerAndALostEepromWriteAnswer) {
    {
        auto config = BaseConfig();
        config.faults.damageVersionReply = 1;
        Rig rig = StartRig(config);
        const Bytes damaged = rig.wire->Exchange(kRomVersion, 17);
        const Bytes good = rig.wire->Exchange(kRomVersion, 17);
        ASSERT_EQ(good.size(), 17u);
        ASSERT_EQ(damaged.size(), 17u);
        EXPECT_NE(damaged[6], good[6]) << "a version character";
        // One character changed while the check byte kept its old value, so the damage can be
        // found by adding up the frame again.
        EXPECT_EQ(damaged[15], good[15]) << "the sum of the frame as it was made";
    }
    auto config = BaseConfig();
    config.faults.loseEepromWriteAck = 1;
    Rig rig = StartRig(config);
    // The last two bytes are the value, low byte first: 0x34 0x12 is stored as the word 0x1234.
    const Bytes write = ReaderFrame(0x4E, {0x83, 0xFF, 1, 1, 0x34, 0x12});
    rig.wire->Send(write);
    EXPECT_TRUE(rig.wire->ReadUntilQuiet().empty());
    EXPECT_EQ(rig.sim->eepromData()[0], 0x1234) << "written all the same";
    // The same write sent again is answered, so the fault is spent and a tool that heard nothing
    // can simply repeat the frame.
    EXPECT_EQ(rig.wire->Exchange(write, 9)[2], 0x30);
}
