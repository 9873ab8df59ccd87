// The reader firmware over the pty: frames, replies by position, speeds, program mode and the EEPROM.
#include <gtest/gtest.h>

#include "sim/eeprom_model.h"
#include "sim/sample_firmware.h"
#include "tests/sim/sim_rig.h"

namespace {

using namespace vk6test;
using vk6sim::Mode;

// Each test starts its own simulator, so EEPROM writes and mode changes do not carry over to the
// next test.
class ReaderFirmwareTest : public ::testing::Test {
  protected:
    void SetUp() override { rig = StartRig(BaseConfig()); }
    Rig rig;
};

// Reply: 02 00 status n data 03 sum 0D, checked whole.
void ExpectReply(const Bytes& reply, uint8_t status, const Bytes& data) {
    Bytes expected = {0x02, 0x00, status, static_cast<uint8_t>(data.size())};
    expected.insert(expected.end(), data.begin(), data.end());
    expected.push_back(0x03);
    // The sum runs from 02 through 03 and is added before the closing 0D. Status 0x30 with data 00
    // gives 02+00+30+01+00+03 = 36, so the reply is 02 00 30 01 00 03 36 0D.
    expected.push_back(PlainSum(expected));
    expected.push_back(0x0D);
    EXPECT_EQ(reply, expected);
}

TEST_F(ReaderFirmwareTest, CoreCommandsAnswerInTheirPositions) {
    struct Case {
        const char* name;
        Bytes frame;
        uint8_t status;
        Bytes data;
    };
    const std::string version = vk6sim::kSampleVersionOld;
    // The sub-code 0x90 comes back before the nine version characters: 4 header bytes, 10 data
    // bytes and 3 closing bytes make the 17-byte reply.
    Bytes versionData = {0x90};
    versionData.insert(versionData.end(), version.begin(), version.end());
    // The model name is padded with spaces to nine characters, which gives it the same reply
    // length as the version.
    Bytes modelData = {0x93, 'M', '5', '1', '7', 'H', '9', ' ', ' ', ' '};
    // Status 0x30 is acceptance, 0x31 an unknown sub-code, 0x33 a wrong checksum; the refusals
    // still echo the sub-code. The last case sends E7 where 02+00+4F+02+90+00+03 gives E6.
    const Case cases[] = {
        {"probe",
         {0x02, 0x00, 0x4E, 0x07, 0x00, 0x00, 0x00, 0x08, 0x01, 0x00, 0x00, 0x03, 0x63, 0x0D},
         0x30,
         {0x00}},
        {"stored mode set", ReaderFrame(0x4E, {0x10, 1, 2, 3, 1, 0x12, 0x34}), 0x30, {0x10}},
        {"ROM version", {0x02, 0x00, 0x4F, 0x02, 0x90, 0x00, 0x03, 0xE6, 0x0D}, 0x30, versionData},
        {"model name", {0x02, 0x00, 0x4F, 0x01, 0x93, 0x03, 0xE8, 0x0D}, 0x30, modelData},
        {"model name, letter 0x47", {0x02, 0x00, 0x47, 0x01, 0x93, 0x03, 0xE0, 0x0D}, 0x30, modelData},
        {"transmitter on", {0x02, 0x00, 0x4E, 0x02, 0x9E, 0x01, 0x03, 0xF4, 0x0D}, 0x30, {0x9E, 0x01}},
        {"unknown write", ReaderFrame(0x4E, {0x55, 1}), 0x31, {0x55}},
        {"unknown read", ReaderFrame(0x4F, {0x66}), 0x31, {0x66}},
        {"wrong checksum", {0x02, 0x00, 0x4F, 0x02, 0x90, 0x00, 0x03, 0xE7, 0x0D}, 0x33, {0x90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reading until the line is quiet, not up to a fixed length, lets the comparison catch
        // surplus bytes too.
        rig.wire->Send(c.frame);
        ExpectReply(rig.wire->ReadUntilQuiet(), c.status, c.data);
    }
    // The tool reads the ROM version at bytes 5-13 of a 17-byte reply.
    const Bytes reply = rig.wire->Exchange({0x02, 0x00, 0x4F, 0x02, 0x90, 0x00, 0x03, 0xE6, 0x0D}, 17);
    ASSERT_EQ(reply.size(), 17u);
    EXPECT_EQ(std::string(reply.begin() + 5, reply.begin() + 14), version);
}

TEST_F(ReaderFirmwareTest, NoiseAndBrokenFramesAreSkipped) {
    // Garbage, a truncated frame start and a frame with a bad ETX before a good one: only the good one
    // answers.
    rig.wire->Send({0xAA, 0x02, 0x07, 0x55, 0x02, 0x00, 0x4F, 0x02, 0x90, 0x00, 0x04, 0xE6, 0x0D});
    rig.wire->Send({0x02, 0x00, 0x4F, 0x01, 0x93, 0x03, 0xE8, 0x0D});
    const Bytes reply = rig.wire->ReadUntilQuiet();
    // Both the version and the model name give 17 bytes, so the sub-code 0x93 is what proves that
    // the second frame answered.
    ASSERT_EQ(reply.size(), 17u);
    EXPECT_EQ(reply[4], 0x93);
}

// The client changes its own line speed while the simulator stays at 19200, so the probes meet a
// mismatch.
TEST_F(ReaderFirmwareTest, OtherSpeedIsNotUnderstood) {
    for (uint32_t speed : {9600u, 38400u, 115200u}) {
        rig.wire->SetSpeed(speed);
        rig.wire->Send(ProbeFrame());
        EXPECT_TRUE(rig.wire->ReadUntilQuiet().empty()) << speed;
    }
    rig.wire->SetSpeed(19200);
    EXPECT_EQ(rig.wire->Exchange(ProbeFrame(), 8).size(), 8u);
    const auto log = rig.sim->frameLog();
    // Three lost probes and one understood make at least four entries, oldest first. Lost bytes
    // are logged as they were sent, with the speed they were sent at.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0].name, "Lost");
    EXPECT_EQ(log[0].lineSpeed, 9600u);
    EXPECT_EQ(log[0].bytes, ProbeFrame());
    EXPECT_EQ(log.back().name, "DousaModeSet");
    EXPECT_EQ(log.back().lineSpeed, 19200u);
}

// With 38400 configured, the 19200 that works in the other tests must go unanswered, so the
// accepted speed comes from the configuration.
TEST(ReaderFirmwareSpeed, ConfiguredSpeedOnly) {
    auto config = BaseConfig();
    config.readerSpeed = 38400;
    Rig rig = StartRig(config);
    EXPECT_EQ(rig.wire->Exchange(ProbeFrame(), 8).size(), 8u);
    rig.wire->SetSpeed(19200);
    rig.wire->Send(ProbeFrame());
    EXPECT_TRUE(rig.wire->ReadUntilQuiet().empty());
}

// A wrong code gets status 0x34 and leaves the mode as it was. The right one is acknowledged by
// the reader firmware, and the change of mode is then polled for, as it need not be complete when
// the reply arrives.
TEST_F(ReaderFirmwareTest, ProgramModeNeedsTheCode) {
    rig.wire->Send(SetProgramModeFrame("987654321"));
    ExpectReply(rig.wire->ReadUntilQuiet(), 0x34, {0x9B});
    EXPECT_EQ(rig.sim->mode(), Mode::ReaderFirmware);
    rig.wire->Send(SetProgramModeFrame(kProgramModeCode));
    ExpectReply(rig.wire->ReadUntilQuiet(), 0x30, {0x9B});
    EXPECT_TRUE(WaitForMode(*rig.sim, Mode::BootProgram));
    // The reader firmware is gone; the boot program only takes the frame's 0x00 for bit-rate matching.
    rig.wire->Send(ProbeFrame());
    const Bytes reply = rig.wire->ReadUntilQuiet();
    // A reader reply starts with 0x02, so silence or another first byte shows that the reader
    // firmware did not answer.
    EXPECT_TRUE(reply.empty() || reply[0] != 0x02);
}

TEST(ReaderFirmwareKeys, ProgramModeCodeFromTheEnvironment) {
    ::setenv("VK6_PROGRAM_MODE_CODE", "246813579", 1);
    auto config = BaseConfig();
    // BaseConfig sets a code; it has to be cleared for the environment variable to be used.
    config.programModeCode.reset();
    Rig rig = StartRig(config);
    ::unsetenv("VK6_PROGRAM_MODE_CODE");
    // The usual test code must now be refused, which shows that the variable's value took effect.
    // It still holds although the variable is already unset.
    EXPECT_EQ(rig.wire->Exchange(SetProgramModeFrame(kProgramModeCode), 8)[2], 0x34);
    EXPECT_EQ(rig.wire->Exchange(SetProgramModeFrame("246813579"), 8)[2], 0x30);
}

// The reply has 8 data bytes: the power sits at bytes 6-7 and the reference power at bytes 8-9,
// low byte first.
TEST_F(ReaderFirmwareTest, PowerReadCarriesPowerAndReferencePower) {
    const Bytes off = rig.wire->Exchange({0x02, 0x00, 0x4F, 0x02, 0x84, 0x00, 0x03, 0xDA, 0x0D}, 15);
    ASSERT_EQ(off.size(), 15u);
    EXPECT_EQ(off[6] | off[7] << 8, 0) << "transmitter off";
    ASSERT_EQ(rig.wire->Exchange({0x02, 0x00, 0x4E, 0x02, 0x9E, 0x01, 0x03, 0xF4, 0x0D}, 9)[2], 0x30);
    const Bytes on = rig.wire->Exchange({0x02, 0x00, 0x4F, 0x02, 0x84, 0x00, 0x03, 0xDA, 0x0D}, 15);
    ASSERT_EQ(on.size(), 15u);
    EXPECT_EQ(on[2], 0x30);
    EXPECT_EQ(on[6] | on[7] << 8, rig.sim->config().txPower);
    // kRefPowerWord counts from 1 and the array from 0, hence the -1.
    EXPECT_EQ(on[8] | on[9] << 8, rig.sim->eepromData()[vk6sim::kRefPowerWord - 1]);
    // Storing a reference power: kind 255, word 41.
    EXPECT_EQ(rig.wire->Exchange(ReaderFrame(0x4E, {0x83, 0xFF, 0x29, 0x01, 0xFA, 0x00}), 9)[2], 0x30);
    // The write named word 0x29 = 41, count 1 and the bytes FA 00, which is 250. The next read
    // must show it without a restart.
    const Bytes again = rig.wire->Exchange({0x02, 0x00, 0x4F, 0x02, 0x84, 0x00, 0x03, 0xDA, 0x0D}, 15);
    EXPECT_EQ(again[8] | again[9] << 8, 250);
}

TEST_F(ReaderFirmwareTest, EepromReadsEchoAndCarryWordsLowByteFirst) {
    // Both blocks are copied before the reads, so the word pointers in the table stay valid.
    const auto data = rig.sim->eepromData();
    const auto factory = rig.sim->eepromFactory();
    struct Case {
        Bytes request;  // the frame's data
        uint8_t sub, start, count;
        const uint16_t* words;
    };
    // The areas follow each other in one 62-word block: 0x70 has words 1-20, 0x72 words 21-30,
    // 0x73 words 31-38, and kind 3 of 0x83 words 39-62. Start counts from 1 within the area, so
    // start 3 in 0x73 is word 33, index 32. Kind 0xFF reads the whole data block and 0xFE the
    // factory block.
    const Case cases[] = {
        {{0x70, 1, 20}, 0x70, 1, 20, data.data()},       {{0x72, 1, 10}, 0x72, 1, 10, data.data() + 20},
        {{0x73, 3, 6}, 0x73, 3, 6, data.data() + 32},    {{0x83, 3, 1, 24}, 0x83, 1, 24, data.data() + 38},
        {{0x83, 0xFF, 1, 62}, 0x83, 1, 62, data.data()}, {{0x83, 0xFE, 1, 62}, 0x83, 1, 62, factory.data()},
    };
    for (const Case& c : cases) {
        // Four header bytes, the echoed sub-code, start and count, two bytes per word and three
        // closing bytes: 2n + 10, or 134 for 62 words. The kind of a 0x83 read is not echoed, so
        // the words start at byte 7 for each request.
        const Bytes reply = rig.wire->Exchange(ReaderFrame(0x4F, c.request), 2u * c.count + 10);
        ASSERT_EQ(reply.size(), 2u * c.count + 10) << int(c.sub);
        EXPECT_EQ(reply[2], 0x30);
        EXPECT_EQ(reply[4], c.sub);
        EXPECT_EQ(reply[5], c.start);
        EXPECT_EQ(reply[6], c.count);
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(reply[7 + 2 * i] | reply[8 + 2 * i] << 8, c.words[i]) << i;
    }
    // The RC663 area has its own words.
    const Bytes rc = rig.wire->Exchange(ReaderFrame(0x4F, {0x7C, 1, 4}), 18);
    ASSERT_EQ(rc.size(), 18u);
    EXPECT_EQ(rc[2], 0x30);
    // Out of the area, or writing the factory block: refused.
    for (const Bytes& bad : {ReaderFrame(0x4F, {0x70, 1, 21}), ReaderFrame(0x4F, {0x83, 0xFF, 0, 1}),
                             ReaderFrame(0x4E, {0x83, 0xFE, 1, 1, 0x00, 0x00})}) {
        // The three frames ask for a 21st word in a 20-word area, for word 0 although words count
        // from 1, and for a write to the factory block. Any status except 0x30 passes.
        rig.wire->Send(bad);
        const Bytes reply = rig.wire->ReadUntilQuiet();
        ASSERT_GE(reply.size(), 3u);
        EXPECT_NE(reply[2], 0x30);
    }
}

TEST_F(ReaderFirmwareTest, InitialiseAndFactoryFrames) {
    // Makes word 1 differ from its factory value first (34 12 is stored as 0x1234), so the
    // comparison after 0x6F shows a real reset.
    ASSERT_EQ(rig.wire->Exchange(ReaderFrame(0x4E, {0x83, 0xFF, 0x01, 0x01, 0x34, 0x12}), 9)[2], 0x30);
    EXPECT_EQ(rig.sim->eepromData()[0], 0x1234);
    rig.wire->Send({0x02, 0x00, 0x4E, 0x01, 0x6F, 0x03, 0xC3, 0x0D});
    ExpectReply(rig.wire->ReadUntilQuiet(), 0x30, {0x6F});
    EXPECT_EQ(rig.sim->eepromData(), rig.sim->eepromFactory());
    // 0x71 is accepted with and without a data byte. After both, the data block must still equal
    // the factory block.
    rig.wire->Send({0x02, 0x00, 0x4E, 0x02, 0x71, 0x01, 0x03, 0xC7, 0x0D});
    ExpectReply(rig.wire->ReadUntilQuiet(), 0x30, {0x71});
    rig.wire->Send({0x02, 0x00, 0x4E, 0x01, 0x71, 0x03, 0xC5, 0x0D});
    ExpectReply(rig.wire->ReadUntilQuiet(), 0x30, {0x71});
    EXPECT_EQ(rig.sim->eepromData(), rig.sim->eepromFactory());
}

// Returns the 124 bytes of the 62 words, cut from bytes 7-130 of the reply. A reply of another
// length fails the test and gives 124 zeros, so the callers' fixed offsets stay in range.
Bytes ReadBlock(WireClient& wire, uint8_t kind) {
    const Bytes reply = wire.Exchange(ReaderFrame(0x4F, {0x83, kind, 1, 62}), 134);
    EXPECT_EQ(reply.size(), 134u);
    EXPECT_EQ(reply.size() > 2 ? reply[2] : 0, 0x30);
    if (reply.size() != 134) return Bytes(124, 0);
    return Bytes(reply.begin() + 7, reply.begin() + 131);
}

// bytes must hold whole words, as the count sent is half its size, and the write starts at word 1
// of the area. A failed ASSERT leaves this helper only; the caller goes on.
void WriteArea(WireClient& wire, uint8_t kind, const Bytes& bytes) {
    Bytes data = {0x83, kind, 1, static_cast<uint8_t>(bytes.size() / 2)};
    data.insert(data.end(), bytes.begin(), bytes.end());
    const Bytes reply = wire.Exchange(ReaderFrame(0x4E, data), 9);  // echoes sub-code and kind
    ASSERT_EQ(reply.size(), 9u);
    ASSERT_EQ(reply[2], 0x30) << int(kind);
}

// The tool's restore after an update, from plain frames: saved settings come back, firmware words are new.
TEST(ReaderFirmwareEeprom, RestoreRoundTripAfterAnUpdate) {
    auto config = BaseConfig();
    config.firmware = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionNew);  // EEPROM still from the old one
    Rig rig = StartRig(config);
    WireClient& w = *rig.wire;
    // f is the factory block and a the user's settings, both read before 0x71; n is the factory
    // block as it stands after 0x71.
    Bytes f = ReadBlock(w, 0xFE);
    Bytes a = ReadBlock(w, 0xFF);
    const Bytes savedA = a;
    ASSERT_NE(f, a) << "the module carries user settings";
    ASSERT_EQ(w.Exchange({0x02, 0x00, 0x4E, 0x01, 0x71, 0x03, 0xC5, 0x0D}, 8)[2], 0x30);
    const Bytes n = ReadBlock(w, 0xFE);
    // Works on byte offsets, where the word is i / 2 + 1: bytes 50-51 are word 26, 62-63 are word
    // 32, and 78-123 are words 40-62.
    auto refreshed = [](size_t i) {
        return i == 50 || i == 51 || i == 62 || i == 63 || (i >= 78 && i <= 123);
    };
    for (size_t i = 0; i < 124; ++i)
        if (refreshed(i)) f[i] = a[i] = n[i];
    // The whole-block write comes first, because it covers the same words as the four area writes
    // and would overwrite the user's settings if it came last. The areas take 40, 20, 16 and 48
    // bytes, together the 124 of the block.
    WriteArea(w, 0xFF, f);
    WriteArea(w, 0, Bytes(a.begin(), a.begin() + 40));
    WriteArea(w, 1, Bytes(a.begin() + 40, a.begin() + 60));
    WriteArea(w, 2, Bytes(a.begin() + 60, a.begin() + 76));
    WriteArea(w, 3, Bytes(a.begin() + 76, a.end()));
    EXPECT_EQ(ReadBlock(w, 0xFE), f);
    EXPECT_EQ(ReadBlock(w, 0xFF), a);

    const auto fresh = vk6sim::FirmwareDefaults(vk6sim::kSampleVersionNew);
    const auto data = rig.sim->eepromData();
    // Checks the result against the simulator's own list of firmware words instead of the offsets
    // above. Word 26 has its low byte at 2 * 25 = 50.
    for (int word = 1; word <= 62; ++word) {
        const size_t lo = 2 * (word - 1);
        if (vk6sim::IsFirmwareDefaultWord(word))
            EXPECT_EQ(data[word - 1], fresh[word - 1]) << "word " << word << " refreshed";
        else
            EXPECT_EQ(data[word - 1], savedA[lo] | savedA[lo + 1] << 8) << "word " << word << " restored";
    }
    // If old and new firmware had equal words here, the refresh checks above would pass without
    // anything being refreshed.
    EXPECT_NE(Bytes(savedA.begin() + 78, savedA.end()), Bytes(a.begin() + 78, a.end()))
        << "new firmware words";
}

}  // namespace
