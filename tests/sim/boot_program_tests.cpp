// The RX boot program over the pty: matching, selections, the new bit rate, erase/program/check, protection,
// refusals, ID code, inquiries, lock bits, memory read, checksum and restart.
#include <gtest/gtest.h>

#include "sim/sample_firmware.h"
#include "tests/sim/sim_rig.h"

namespace {

using namespace vk6test;
using vk6sim::CpuKind;
using vk6sim::Mode;

// Plays the tool's side of the boot protocol against the simulated chip and compares the replies
// byte by byte. A session has a fixed order: enter the boot program, match the bit rate, select
// the device and the new rate, then reach the command state where erasing, programming and
// inquiries are accepted. The TEST_P cases get a fresh rig per CPU from SetUp, while the TEST
// cases start their own, often one per loop round, because phase, speed and flash contents persist
// within a rig. Flash, statistics and log are read directly from the simulator to confirm what the
// replies claim.
class BootProgramTest : public ::testing::TestWithParam<CpuKind> {
  protected:
    void SetUp() override { rig = StartRig(BaseConfig(GetParam())); }
    Rig rig;
};

// GoogleTest builds the test names from these strings, so each CpuName must be unique and consist
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cpus, BootProgramTest,
                         ::testing::Values(CpuKind::Rx231, CpuKind::Rx630, CpuKind::Rx63T),
                         [](const auto& info) { return std::string(vk6sim::CpuName(info.param)); });

TEST(BootMatching, AtWhateverSpeedTheToolUses) {
    for (uint32_t speed : {9600u, 19200u, 38400u}) {
        // A new rig for each speed, since a chip that has matched once stays at that speed.
        Rig rig = StartRig(BaseConfig());
        ASSERT_NO_FATAL_FAILURE(EnterBootProgram(rig));
        rig.wire->SetSpeed(speed);
        EXPECT_EQ(rig.wire->Exchange({0x00}, 1), Bytes{0x00}) << speed;
        EXPECT_EQ(rig.wire->Exchange({0x55}, 1), Bytes{0xE6}) << speed;
        // From now on the chip listens only at the matched speed.
        rig.wire->SetSpeed(speed == 9600 ? 19200 : 9600);
        rig.wire->Send({0x4F});
        EXPECT_TRUE(rig.wire->ReadUntilQuiet().empty()) << speed;
        rig.wire->SetSpeed(speed);
        // The status reply is code, size, phase, error and checksum. The checksum brings the byte
        // sum to a multiple of 256: 5F + 02 + 11 + 00 = 72, so the last byte is 8E.
        EXPECT_EQ(rig.wire->Exchange({0x4F}, 5),
                  (Bytes{0x5F, 0x02, 0x11, 0x00, ComplementSum({0x5F, 0x02, 0x11, 0x00})}));
    }
}

TEST(BootMatching, WrongConfirmationByteRestartsTheMatching) {
    Rig rig = StartRig(BaseConfig());
    ASSERT_NO_FATAL_FAILURE(EnterBootProgram(rig));
    EXPECT_EQ(rig.wire->Exchange({0x00}, 1), Bytes{0x00});
    // Any confirmation other than 0x55 gets 0xFF and drops the match, so the zero has to be sent
    // again before 0x55 counts.
    EXPECT_EQ(rig.wire->Exchange({0x56}, 1), Bytes{0xFF});
    EXPECT_EQ(rig.wire->Exchange({0x00}, 1), Bytes{0x00});
    EXPECT_EQ(rig.wire->Exchange({0x55}, 1), Bytes{0xE6});
}

TEST(BootMatching, NeedsTheConfiguredNumberOfZeros) {
    auto config = BaseConfig();
    config.bitRateMatchZeros = 3;
    Rig rig = StartRig(config);
    ASSERT_NO_FATAL_FAILURE(EnterBootProgram(rig));
    rig.wire->Send({0x00});
    rig.wire->Send({0x00});
    // Two of the three zeros bring no answer at all; the reply comes with the third.
    EXPECT_TRUE(rig.wire->ReadUntilQuiet().empty());
    EXPECT_EQ(rig.wire->Exchange({0x00}, 1), Bytes{0x00});
}

TEST_P(BootProgramTest, SelectionAcknowledgementsPerCpu) {
    ASSERT_NO_FATAL_FAILURE(EnterBootProgram(rig));
    ASSERT_NO_FATAL_FAILURE(MatchBitRate(rig));
    // Another chip's code is refused with the device code error.
    const Bytes wrong = GetParam() == CpuKind::Rx231 ? Bytes{'7', '5', '0', '5'} : Bytes{'8', 'a', '0', '2'};
    EXPECT_EQ(rig.wire->Exchange(BootFrame(0x10, wrong), 2), (Bytes{0x90, 0x21}));
    // Index 3 of the status reply is the error byte, and index 2, read further down, is the phase.
    EXPECT_EQ(rig.wire->Exchange({0x4F}, 5)[3], 0x21) << "status inquiry keeps the error";
    // A checksum error.
    Bytes bad = BootFrame(0x10, {'8', 'a', '0', '2'});
    // Flipping one bit of the checksum leaves the device code valid, so the error must be 0x11 for
    // the sum and not 0x21 for the code. Neither refusal ends the session, as the correct
    // selection that follows is accepted.
    bad.back() ^= 1;
    EXPECT_EQ(rig.wire->Exchange(bad, 2), (Bytes{0x90, 0x11}));
    ASSERT_NO_FATAL_FAILURE(SelectDeviceAndRate(rig, 115200));
    EXPECT_EQ(rig.wire->Exchange({0x4F}, 5)[2], 0x1F);
    // The acknowledgement of the state transition depends on the CPU, so it is looked up instead
    // of written as 0x06.
    EXPECT_EQ(rig.wire->Exchange({0x40}, 1), Bytes{AckFor(GetParam())});
    EXPECT_EQ(rig.wire->Exchange({0x4F}, 5),
              (Bytes{0x5F, 0x02, 0x3F, 0x00, ComplementSum({0x5F, 0x02, 0x3F, 0x00})}));
}

TEST(BootNewBitRate, ConfirmationOnlyAtTheNewSpeed) {
    for (uint32_t rate : {57600u, 115200u, 250000u}) {  // 250000: a custom speed
        Rig rig = StartRig(BaseConfig());
        ASSERT_NO_FATAL_FAILURE(EnterBootProgram(rig));
        ASSERT_NO_FATAL_FAILURE(MatchBitRate(rig));
        ASSERT_EQ(rig.wire->Exchange(BootFrame(0x10, {'8', 'a', '0', '2'}), 1), Bytes{0x46});
        // The rate travels in units of 100 bit/s, high byte first: 115200 becomes 1152 = 0x0480
        // and is sent as 04 80.
        const uint16_t arg = static_cast<uint16_t>(rate / 100);
        EXPECT_EQ(rig.wire->Exchange(BootFrame(0x3F, {static_cast<uint8_t>(arg >> 8),
                                                      static_cast<uint8_t>(arg), 0, 0, 2, 2, 1}),
                                     1),
                  Bytes{0x06});
        rig.wire->Send({0x06});  // still at 19200: lost
        EXPECT_TRUE(rig.wire->ReadUntilQuiet().empty()) << rate;
        // The 0x06 for the new rate still arrives at the old speed. The line has to switch only
        // after it, and the confirmation is then exchanged at the new speed.
        rig.wire->SetSpeed(rate);
        EXPECT_EQ(rig.wire->Exchange({0x06}, 1), Bytes{0x06}) << rate;
        EXPECT_EQ(rig.wire->Exchange({0x40}, 1), Bytes{0x06}) << rate;
        // The last log entry must be the 0x40 just sent, recorded at the new speed.
        const auto log = rig.sim->frameLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back().name, "ProgramEraseStateTransition");
        EXPECT_EQ(log.back().lineSpeed, rate);
    }
}

TEST(BootNewBitRate, RefusedSettings) {
    struct Case {
        CpuKind cpu;
        Bytes data;
        uint8_t error;
    };
    // The data holds the rate, the input clock in units of 10 kHz, a 2 and the two multipliers. In
    // the last case 0x054C = 1356 means 13.56 MHz, and times 8 that is 108.48 MHz, so the clock is
    // refused although the rate is fine.
    const Case cases[] = {
        {CpuKind::Rx231, {0x00, 0x00, 0, 0, 2, 2, 1}, 0x24},        // rate 0
        {CpuKind::Rx231, {0x27, 0x11, 0, 0, 2, 2, 1}, 0x24},        // 1000100 bit/s: above the limit
        {CpuKind::Rx231, {0x04, 0x80, 0, 0, 2, 3, 1}, 0x26},        // ratio 3
        {CpuKind::Rx630, {0x04, 0x80, 0x01, 0x00, 2, 4, 2}, 0x25},  // 2.56 MHz input
        {CpuKind::Rx630, {0x04, 0x80, 0x05, 0x4C, 2, 8, 2}, 0x27},  // 108 MHz system clock
    };
    for (const Case& c : cases) {
        Rig rig = StartRig(BaseConfig(c.cpu));
        ASSERT_NO_FATAL_FAILURE(EnterBootProgram(rig));
        ASSERT_NO_FATAL_FAILURE(MatchBitRate(rig));
        const auto& p = vk6sim::ProfileFor(c.cpu);
        ASSERT_EQ(
            rig.wire->Exchange(BootFrame(0x10, Bytes(p.deviceCode.begin(), p.deviceCode.end())), 1).size(),
            1u);
        // The RX630 takes a further selection, 0x11, before the bit rate. Without it the 0x3F
        // frame would come out of order and the refusal would not be about its values.
        if (c.cpu != CpuKind::Rx231) {
            ASSERT_EQ(rig.wire->Exchange(BootFrame(0x11, {0x00}), 1), Bytes{0x06});
        }
        EXPECT_EQ(rig.wire->Exchange(BootFrame(0x3F, c.data), 2), (Bytes{0xBF, c.error}));
    }
}

TEST_P(BootProgramTest, UpdateCycleProgramsChecksAndRestarts) {
    ASSERT_NO_FATAL_FAILURE(EnterCommandState(rig));
    EXPECT_EQ(rig.wire->Exchange({0x4D}, 2), (Bytes{0xCD, 0x52})) << "old firmware present";
    ASSERT_NO_FATAL_FAILURE(EraseUserArea(rig));
    EXPECT_EQ(rig.wire->Exchange({0x4D}, 1), Bytes{0x06});
    EXPECT_FALSE(rig.sim->romVersion());

    const uint32_t romStart = rig.sim->romStart();
    // Copied after the erasure, so the comparison of the boot area below covers programming only.
    const auto before = rig.sim->flash();
    std::vector<uint8_t> image(before.size(), 0xFF);
    const auto sample = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionNew);
    // The sample is aligned to the end of the image because the ROM ends at the top of the address
    // space; whatever lies below it stays 0xFF, as erased.
    std::copy(sample.begin(), sample.end(), image.end() - static_cast<std::ptrdiff_t>(sample.size()));
    EXPECT_GT(ProgramImage(rig, image, romStart), 0);

    const auto after = rig.sim->flash();
    // Bytes below the boot area: with a 256K ROM starting at 0xFFFC0000 this is 0x3C000, and the
    // remaining 16 KB must keep their old contents.
    const size_t user = 0xFFFFC000 - romStart;
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(user), image.begin()));
    EXPECT_TRUE(std::equal(after.begin() + static_cast<std::ptrdiff_t>(user), after.end(),
                           before.begin() + static_cast<std::ptrdiff_t>(user)))
        << "boot area untouched";

    // The checksum covers the same user area, up to and including 0xFFFFBFFF, hence the + 1. The
    // reply carries it high byte first.
    const uint16_t crc = CrcX25Bitwise(image.data(), 0xFFFFBFFF - romStart + 1);
    EXPECT_EQ(rig.wire->Exchange({0x9F}, 3),
              (Bytes{0x9F, static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)}));
    EXPECT_EQ(rig.wire->Exchange({0x9D}, 1), Bytes{0x9D});
    ASSERT_TRUE(WaitForMode(*rig.sim, Mode::ReaderFirmware));
    // The restarted firmware talks at 19200 again, so the line must leave the programming speed
    // before the version is asked for.
    rig.wire->SetSpeed(19200);
    const Bytes version = rig.wire->Exchange({0x02, 0x00, 0x4F, 0x02, 0x90, 0x00, 0x03, 0xE6, 0x0D}, 17);
    ASSERT_EQ(version.size(), 17u);
    // The version text is the nine characters at offsets 5 to 13 of the reply.
    EXPECT_EQ(std::string(version.begin() + 5, version.begin() + 14), vk6sim::kSampleVersionNew);
    EXPECT_EQ(rig.sim->stats().violations.size(), 0u);
}

TEST_P(BootProgramTest, BootAreaIsProtected) {
    ASSERT_NO_FATAL_FAILURE(EnterCommandState(rig));
    const auto before = rig.sim->flash();
    ASSERT_EQ(rig.wire->Exchange({0x48}, 1), Bytes{0x06});
    // The RX231 erases by address with 0x59, the others by block number with 0x58. Either way the
    // selection stays open after a refusal until the all-ones value ends it.
    if (GetParam() == CpuKind::Rx231) {
        EXPECT_EQ(rig.wire->Exchange(BootFrame(0x59, Be32(0xFFFFC000)), 2), (Bytes{0xD9, 0x51}));
        EXPECT_EQ(rig.wire->Exchange(BootFrame(0x59, Be32(0xFFFFF800)), 2), (Bytes{0xD9, 0x51}));
        EXPECT_EQ(rig.wire->Exchange(BootFrame(0x59, Be32(0xFFFC0400)), 2), (Bytes{0xD9, 0x2A}))
            << "unaligned";
        EXPECT_EQ(rig.wire->Exchange(BootFrame(0x58, {0x04}), 2), (Bytes{0xD8, 0x80}))
            << "no numbered blocks";
        EXPECT_EQ(rig.wire->Exchange(BootFrame(0x59, Be32(0xFFFFFFFF)), 1), Bytes{0x06});
    } else {
        // Numbers count down from the top of the ROM in 4 KB blocks: block 3 starts at 0xFFFFC000,
        // so 0 and 3 are the two ends of the boot area.
        for (uint8_t block : {0, 3})
            EXPECT_EQ(rig.wire->Exchange(BootFrame(0x58, {block}), 2), (Bytes{0xD8, 0x51}));
        EXPECT_EQ(rig.wire->Exchange(BootFrame(0x58, {30}), 2), (Bytes{0xD8, 0x29})) << "beyond a 384K ROM";
        EXPECT_EQ(rig.wire->Exchange(BootFrame(0x58, {0xFF}), 1), Bytes{0x06});
    }
    ASSERT_EQ(rig.wire->Exchange({0x43}, 1), Bytes{0x06});
    Bytes page = Concat({0x50}, Be32(0xFFFFC000));
    // Code, four address bytes and 256 data bytes make 261; the checksum is added last because it
    // covers all of them.
    page.resize(261, 0x00);
    page.push_back(ComplementSum(page));
    EXPECT_EQ(rig.wire->Exchange(page, 2), (Bytes{0xD0, 0x53}));
    Bytes overwrite = Concat({0x50}, Be32(0xFFFC0000));  // old firmware still there: not erased
    overwrite.resize(261, 0x00);
    overwrite.push_back(ComplementSum(overwrite));
    EXPECT_EQ(rig.wire->Exchange(overwrite, 2), (Bytes{0xD0, 0x53}));
    EXPECT_EQ(rig.wire->Exchange({0x50, 0xFF, 0xFF, 0xFF, 0xFF, 0xB4}, 1), Bytes{0x06});

    EXPECT_EQ(rig.sim->flash(), before);
    const auto stats = rig.sim->stats();
    // The three are the two erasures aimed at the boot area and the page at 0xFFFFC000. The other
    // refusals, such as the page that was not erased, are not counted as violations.
    EXPECT_EQ(stats.violations.size(), 3u);
    EXPECT_NE(rig.sim->reportJson().find("\"violation_count\": 3"), std::string::npos);
}

TEST_P(BootProgramTest, CommandsOutOfPhaseAreRefused) {
    ASSERT_NO_FATAL_FAILURE(EnterBootProgram(rig));
    ASSERT_NO_FATAL_FAILURE(MatchBitRate(rig));
    EXPECT_EQ(rig.wire->Exchange({0x43}, 2), (Bytes{0xC3, 0x80})) << "before the program/erase state";
    EXPECT_EQ(rig.wire->Exchange({0x40}, 2), (Bytes{0xC0, 0x80})) << "before the bit rate";
}

// Each refusal is the command byte with its top bit set and the error code; the frame is consumed as the
// command's own shape says (a byte that is no command is one byte), so the status inquiry after it is
// answered, in whatever phase, with the phase and that error.
TEST(BootRefusals, EachFrameIsRefusedWithItsErrorAndTheNextOneIsRead) {
    Rig rig = StartRig(BaseConfig());
    ASSERT_NO_FATAL_FAILURE(EnterCommandState(rig));
    struct Case {
        uint8_t selection;  // 0: the program/erase state itself
        Bytes frame;
        Bytes reply;
        const char* why;
    };
    // A memory read needs nine data bytes (one for the area, four for the address, four for the
    // length) and a lock bit command four, so these sizes miss by one. 0xFF already has its top
    // bit set, so its refusal starts with 0xFF again.
    const Case cases[] = {
        {0, {0x01}, {0x81, 0x80}, "no command"},
        {0, {0x30}, {0xB0, 0x80}, "a reply code is no command"},
        {0, BootFrame(0x52, Bytes(8, 0x00)), {0xD2, 0x2B}, "memory read one byte short"},
        {0, BootFrame(0xFF, Bytes(10, 0x00)), {0xFF, 0x2B}, "memory read one byte long"},
        {0, BootFrame(0x77, {0x01, 0xFF, 0x80}), {0xF7, 0x2B}, "lock bit address one byte short"},
        {0, BootFrame(0x10, {'8', 'a', '0', '2'}), {0x90, 0x80}, "the device selection is over"},
        {0x48, {0x20}, {0xA0, 0x80}, "no inquiry while an erasure is selected"},
        {0x43, {0x48}, {0xC8, 0x80}, "only pages while programming is selected"},
    };
    // These end an erasure or programming selection. They are sent after such a case so that the
    // next one starts from the program/erase state again.
    const Bytes eraseEnd = BootFrame(0x59, Be32(0xFFFFFFFF));
    const Bytes programEnd = {0x50, 0xFF, 0xFF, 0xFF, 0xFF, 0xB4};
    for (const Case& c : cases) {
        if (c.selection != 0) {
            ASSERT_EQ(rig.wire->Exchange({c.selection}, 1), Bytes{0x06}) << c.why;
        }
        EXPECT_EQ(rig.wire->Exchange(c.frame, 2), c.reply) << c.why;
        // The phase must still be that of the open selection: a refused frame does not leave it.
        const uint8_t phase = c.selection == 0x48 ? 0x5F : c.selection == 0x43 ? 0x4F : 0x3F;
        EXPECT_EQ(rig.wire->Exchange({0x4F}, 5),
                  (Bytes{0x5F, 0x02, phase, c.reply[1], ComplementSum({0x5F, 0x02, phase, c.reply[1]})}))
            << c.why;
        if (c.selection != 0) {
            ASSERT_EQ(rig.wire->Exchange(c.selection == 0x48 ? eraseEnd : programEnd, 1), Bytes{0x06})
                << c.why;
        }
    }
}

TEST(BootIdCode, OnlyTheChipsCodeUnlocks) {
    vk6sim::IdCode code{};
    // Exactly 16 characters, the size of the code array, so the copy fills it without running past
    // its end.
    const std::string text = "ID-CODE-OF-CHIP!";
    std::copy(text.begin(), text.end(), code.begin());
    for (CpuKind cpu : {CpuKind::Rx231, CpuKind::Rx630}) {
        auto config = BaseConfig(cpu);
        config.idCode = code;
        Rig rig = StartRig(config);
        ASSERT_NO_FATAL_FAILURE(EnterCommandState(rig, 115200, true));
        EXPECT_EQ(rig.wire->Exchange({0x48}, 2), (Bytes{0xC8, 0x80})) << "still locked";
        // A wrong code is answered with an error but does not end the session; the right one is
        // accepted straight after it.
        EXPECT_EQ(rig.wire->Exchange(BootFrame(0x60, Bytes(16, 'x')), 2), (Bytes{0xE0, 0x61}));
        EXPECT_EQ(rig.wire->Exchange(BootFrame(0x60, Bytes(text.begin(), text.end())), 1),
                  Bytes{AckFor(cpu)});
        EXPECT_EQ(rig.wire->Exchange({0x48}, 1), Bytes{0x06});
    }
}

// Inquiry replies: code, size, data, checksum; contents where the tool decodes them.
TEST_P(BootProgramTest, InquiriesAreWellFormed) {
    ASSERT_NO_FATAL_FAILURE(EnterCommandState(rig));
    const uint32_t romStart = rig.sim->romStart();
    struct Case {
        uint8_t cmd, code;
    };
    // In each pair the reply code is the command plus 0x10, for example 0x4B and 0x5B.
    for (const Case& c :
         {Case{0x20, 0x30}, Case{0x21, 0x31}, Case{0x22, 0x32}, Case{0x23, 0x33}, Case{0x24, 0x34},
          Case{0x25, 0x35}, Case{0x26, 0x36}, Case{0x27, 0x37}, Case{0x2A, 0x3A}, Case{0x2B, 0x3B},
          Case{0x4F, 0x5F}, Case{0x4A, 0x5A}, Case{0x4B, 0x5B}, Case{0x61, 0x71}}) {
        rig.wire->Send({c.cmd});
        const Bytes r = rig.wire->ReadUntilQuiet();
        ASSERT_GE(r.size(), 3u) << std::hex << int(c.cmd);
        EXPECT_EQ(r[0], c.code);
        // The size byte counts the data alone; code, size and checksum add the other three bytes.
        ASSERT_EQ(r.size(), r[1] + 3u);
        EXPECT_EQ(r.back(), ComplementSum(Bytes(r.begin(), r.end() - 1)));
        const uint8_t* d = r.data() + 2;
        auto be32 = [](const uint8_t* p) { return uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; };
        if (c.cmd == 0x20) {
            const auto& p = vk6sim::ProfileFor(GetParam());
            EXPECT_EQ(d[0], 1);
            // d[1] counts the device code and the name together, so the name runs from d + 6 to d
            // + 2 + d[1].
            EXPECT_EQ(Bytes(d + 2, d + 6), Bytes(p.deviceCode.begin(), p.deviceCode.end()));
            EXPECT_EQ(std::string(d + 6, d + 2 + d[1]), p.name);
        }
        if (c.cmd == 0x25) {
            EXPECT_EQ(d[0], 1);
            EXPECT_EQ(be32(d + 1), romStart);
            EXPECT_EQ(be32(d + 5), 0xFFFFFFFFu);
        }
        if (c.cmd == 0x26) {
            const auto blocks = vk6sim::EraseBlocks(GetParam(), romStart);
            EXPECT_EQ(d[0], blocks.size());
            // The size must fit in one byte: 31 entries of 8 bytes plus the count give 249, while
            // 32 would give 257. The list is cut at 31, but d[0] still states the full number of
            // blocks.
            EXPECT_EQ(r[1], 1 + 8 * std::min<size_t>(blocks.size(), 31));
            EXPECT_EQ(be32(d + 1), blocks[0].start);
            EXPECT_EQ(be32(d + 5), blocks[0].start + blocks[0].size - 1);
        }
        if (c.cmd == 0x27) {
            EXPECT_EQ(d[0] << 8 | d[1], 256);
        }
        if (c.cmd == 0x4B) {
            // The sum runs over the whole ROM, boot area included, and wraps at 32 bits.
            uint32_t sum = 0;
            for (uint8_t b : rig.sim->flash()) sum += b;
            EXPECT_EQ(be32(d), sum);
        }
    }
}

TEST_P(BootProgramTest, MemoryReadWithEitherCommandByte) {
    ASSERT_NO_FATAL_FAILURE(EnterCommandState(rig));
    const uint32_t romStart = rig.sim->romStart();
    const auto flash = rig.sim->flash();
    for (uint8_t cmd : {0x52, 0xFF}) {
        const Bytes frame = BootFrame(cmd, Concat(Concat({0x01}, Be32(romStart + 0x100)), Be32(256)));
        // The reply is one code byte, four length bytes, 256 data bytes and the checksum, 262 in
        // all. Its code is 0x52 even when the request used 0xFF.
        const Bytes r = rig.wire->Exchange(frame, 262);
        ASSERT_EQ(r.size(), 262u);
        EXPECT_EQ(r[0], 0x52);
        EXPECT_EQ(Bytes(r.begin() + 1, r.begin() + 5), Be32(256));
        EXPECT_EQ(Bytes(r.begin() + 5, r.begin() + 261), Bytes(flash.begin() + 0x100, flash.begin() + 0x200));
        EXPECT_EQ(r[261], ComplementSum(Bytes(r.begin(), r.begin() + 261)));
    }
    // The tool's menu frame reads 0xFFFA0000, outside a 256K ROM but inside a 384K one.
    const Bytes menu = {0xFF, 0x09, 0x01, 0xFF, 0xFA, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0xFD};
    rig.wire->Send(menu);
    const Bytes r = rig.wire->ReadUntilQuiet();
    // A 256K ROM starts at 0xFFFC0000, above the requested address, so it refuses; a 384K one
    // starts exactly at 0xFFFA0000.
    if (romStart > 0xFFFA0000)
        EXPECT_EQ(r, (Bytes{0xFF, 0x2A}));
    else
        EXPECT_EQ(r.size(), 262u);
    // The start is valid, but 0x200 bytes from 0xFFFFFF00 would run 0x100 past the end of the ROM,
    // so the range as a whole is refused.
    EXPECT_EQ(rig.wire->Exchange(BootFrame(0x52, Concat(Concat({0x01}, Be32(0xFFFFFF00)), Be32(0x200))), 2),
              (Bytes{0xD2, 0x2A}));
}

TEST_P(BootProgramTest, LockBits) {
    ASSERT_NO_FATAL_FAILURE(EnterCommandState(rig));
    const Bytes status = {0x71, 0x04, 0x01, 0xFF, 0x80, 0x00};  // block holding 0xFFFF8000
    // Takes the frame by value, so status stays without a checksum and can be passed in again.
    auto withSum = [](Bytes f) {
        f.push_back(ComplementSum(f));
        return f;
    };
    EXPECT_EQ(rig.wire->Exchange(withSum(status), 1), Bytes{0x40}) << "unlocked";
    EXPECT_EQ(rig.wire->Exchange(withSum({0x77, 0x04, 0x01, 0xFF, 0x80, 0x00}), 1), Bytes{0x06});
    EXPECT_EQ(rig.wire->Exchange(withSum(status), 1), Bytes{0x00}) << "locked";
    ASSERT_EQ(rig.wire->Exchange({0x48}, 1), Bytes{0x06});
    // Both forms name the block whose lock bit was just set: by its address on the RX231, as block
    // 7 on the others.
    const Bytes erase =
        GetParam() == CpuKind::Rx231 ? BootFrame(0x59, Be32(0xFFFF8000)) : BootFrame(0x58, {7});
    EXPECT_EQ(rig.wire->Exchange(erase, 2), (Bytes{static_cast<uint8_t>(erase[0] | 0x80), 0x51}));
    // The refused erasure leaves the selection open. It must be ended before 0x75, because other
    // commands are refused while an erasure is selected.
    EXPECT_EQ(
        rig.wire->Exchange(
            GetParam() == CpuKind::Rx231 ? BootFrame(0x59, Be32(0xFFFFFFFF)) : BootFrame(0x58, {0xFF}), 1),
        Bytes{0x06});
    EXPECT_EQ(rig.wire->Exchange({0x75}, 1), Bytes{0x06});
    ASSERT_EQ(rig.wire->Exchange({0x48}, 1), Bytes{0x06});
    EXPECT_EQ(rig.wire->Exchange(erase, 1), Bytes{0x06}) << "locking disabled";
    EXPECT_EQ(
        rig.wire->Exchange(
            GetParam() == CpuKind::Rx231 ? BootFrame(0x59, Be32(0xFFFFFFFF)) : BootFrame(0x58, {0xFF}), 1),
        Bytes{0x06});
    EXPECT_EQ(rig.wire->Exchange(withSum({0x71, 0x04, 0x01, 0x00, 0x00, 0x00}), 2), (Bytes{0xF1, 0x2A}));
}

TEST(BootRestart, WithoutFirmwareBackIntoTheBootProgram) {
    Rig rig = StartRig(BaseConfig());
    ASSERT_NO_FATAL_FAILURE(EnterCommandState(rig));
    ASSERT_NO_FATAL_FAILURE(EraseUserArea(rig));
    EXPECT_EQ(rig.wire->Exchange({0x9D}, 1), Bytes{0x9D});
    // With the user area erased there is no firmware to start, so the chip returns to the boot
    // program and has forgotten the matched speed.
    rig.wire->SetSpeed(19200);
    ASSERT_TRUE(WaitForMode(*rig.sim, Mode::BootProgram));
    EXPECT_EQ(rig.wire->Exchange({0x00}, 1), Bytes{0x00}) << "matching again after the restart";
    // 0x3C000 bytes of 0xFF are the erased user area of a 256K ROM without its top 16 KB. The
    // temporary vector lives until the end of the full expression, so the pointer is valid during
    // the call.
    const uint16_t erased = CrcX25Bitwise(std::vector<uint8_t>(0x3C000, 0xFF).data(), 0x3C000);
    EXPECT_EQ(erased, 0x399F);
    EXPECT_EQ(rig.sim->flashCrc(), 0x399F);
}

}  // namespace

namespace {

using namespace vk6test;

// With pacing on, the same exchange works and the report's device time is the sum of the modelled steps.
TEST(BootPaced, DeviceTimeIsTheSumOfTheModelledSteps) {
    auto config = BaseConfig();
    config.wireTiming = true;
    config.times.restartMs = 50;
    Rig rig = StartRig(config);
    ASSERT_NO_FATAL_FAILURE(EnterCommandState(rig));
    ASSERT_EQ(rig.wire->Exchange({0x48}, 1), Bytes{0x06});
    // The two 2 KB blocks directly below the boot area, which starts at 0xFFFFC000.
    for (uint32_t a : {0xFFFFB800u, 0xFFFFB000u})
        ASSERT_EQ(rig.wire->Exchange(BootFrame(0x59, Be32(a)), 1), Bytes{0x06});
    ASSERT_EQ(rig.wire->Exchange(BootFrame(0x59, Be32(0xFFFFFFFF)), 1), Bytes{0x06});
    ASSERT_EQ(rig.wire->Exchange({0x9F}, 3).size(), 3u);
    // Uses the same times the rig was started with, so the expected value follows if the defaults
    // change.
    const auto& t = config.times;
    // program-mode reply, restart into the boot program, two 2 KB erases, one checksum
    const uint64_t expected = t.replyUs + uint64_t{t.restartMs} * 1000 + 2ull * t.blockEraseUs + t.checksumUs;
    // The restart time is in milliseconds and the others in microseconds: 50 ms enters the sum as
    // 50000. Selecting and ending the erasure add nothing.
    EXPECT_EQ(rig.sim->stats().deviceBusyUs, expected);
}

}  // namespace
