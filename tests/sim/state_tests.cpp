// Flash and EEPROM kept in a state directory: a power cycle is a restart on the same state.
#include <gtest/gtest.h>

#include <filesystem>

#include "sim/sample_firmware.h"
#include "tests/sim/sim_rig.h"

namespace {

using namespace vk6test;
using vk6sim::Mode;
namespace fs = std::filesystem;

// The directory name holds the process id and the test name, so tests do not see each other's
// state. SetUp only removes it, which leaves the simulator to start from an empty state.
class StateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vk6sim-state-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Repeated calls within a test name the same directory; that is how a second rig picks up what
    // the first one left.
    vk6sim::SimConfig Config() {
        auto c = BaseConfig();
        c.stateDir = dir.string();
        return c;
    }
    fs::path dir;
};

TEST_F(StateTest, FlashAndEepromSurviveARestart) {
    std::vector<uint8_t> flash;
    vk6sim::EepromBlock eeprom;
    {
        // The rig lives in this block only: its destruction is the power-off, and the copies of
        // flash and EEPROM outlive it.
        Rig rig = StartRig(Config());
        // Kind 0, word 2, one word: the bytes CD AB are stored as 0xABCD at index 1.
        ASSERT_EQ(rig.wire->Exchange(ReaderFrame(0x4E, {0x83, 0x00, 0x02, 0x01, 0xCD, 0xAB}), 9)[2], 0x30);
        ASSERT_NO_FATAL_FAILURE(EnterCommandState(rig));
        ASSERT_NO_FATAL_FAILURE(EraseUserArea(rig));
        const auto image = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionNew);
        ProgramImage(rig, image, 0xFFFC0000);
        flash = rig.sim->flash();
        eeprom = rig.sim->eepromData();
        EXPECT_EQ(eeprom[1], 0xABCD);
    }
    auto config = Config();
    // An image that differs from the programmed one, so the flash comparison would fail if it were
    // used.
    config.firmware = std::vector<uint8_t>(1024, 0x00);  // seeds only an empty state
    Rig again = StartRig(config);
    EXPECT_EQ(again.sim->flash(), flash);
    EXPECT_EQ(again.sim->eepromData(), eeprom);
    EXPECT_EQ(again.sim->mode(), Mode::ReaderFirmware);
    // The version read goes over the wire, so it also shows that the programmed firmware runs
    // after the restart.
    const Bytes version = again.wire->Exchange({0x02, 0x00, 0x4F, 0x02, 0x90, 0x00, 0x03, 0xE6, 0x0D}, 17);
    ASSERT_EQ(version.size(), 17u);
    EXPECT_EQ(std::string(version.begin() + 5, version.begin() + 14), vk6sim::kSampleVersionNew);
}

// Pages go upward and the version block sits in the last one: a write broken off leaves a bricked module.
TEST_F(StateTest, PowerCutDuringProgrammingLeavesTheBootProgram) {
    auto config = Config();
    config.faults.powerCutAfterPage = 5;
    {
        Rig rig = StartRig(config);
        ASSERT_NO_FATAL_FAILURE(EnterCommandState(rig));
        ASSERT_NO_FATAL_FAILURE(EraseUserArea(rig));
        ASSERT_EQ(rig.wire->Exchange({0x43}, 1), Bytes{0x06});
        const auto image = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionNew);
        int acked = 0;
        // Offers eight pages, more than the five the fault allows, so the last three meet a module
        // without power. Pages are sent here directly because ProgramImage fails the test on a
        // missing acknowledgement.
        for (uint32_t a = 0xFFFC0000; a < 0xFFFC0000 + 0x800; a += 0x100) {
            Bytes frame = Concat({0x50}, Be32(a));
            frame.insert(frame.end(), image.begin() + (a - 0xFFFC0000),
                         image.begin() + (a - 0xFFFC0000) + 256);
            frame.push_back(ComplementSum(frame));
            rig.wire->Send(frame);
            // The short limit keeps the pages after the cut from waiting long for a reply that
            // does not come.
            if (rig.wire->Read(1, std::chrono::milliseconds(300)) == Bytes{0x06}) ++acked;
        }
        // The fifth page is written, but the power goes before its acknowledgement: four replies,
        // yet five pages in flash.
        EXPECT_EQ(acked, 4);
        EXPECT_EQ(rig.sim->mode(), Mode::PoweredOff);
        rig.wire->Send({0x4F});
        EXPECT_TRUE(rig.wire->ReadUntilQuiet().empty());
        const auto flash = rig.sim->flash();
        // Five pages of 0x100 bytes end at 0x500, where the erased 0xFF must still stand.
        EXPECT_TRUE(std::equal(flash.begin(), flash.begin() + 0x500, image.begin())) << "pages 1-5 written";
        EXPECT_EQ(flash[0x500], 0xFF);
    }
    // Clears the fault but keeps the state directory, so the second rig powers up on the
    // half-written flash.
    config.faults = {};
    Rig again = StartRig(config);
    // Without a version in flash the module starts in the boot program, with no program-mode frame
    // needed.
    EXPECT_EQ(again.sim->mode(), Mode::BootProgram);
    EXPECT_FALSE(again.sim->romVersion());
    again.wire->Send(ProbeFrame());
    const Bytes reply = again.wire->ReadUntilQuiet();
    EXPECT_TRUE(reply.empty() || reply[0] != 0x02) << "no reader firmware";
    EXPECT_EQ(again.wire->Exchange({0x00}, 1), Bytes{0x00}) << "the boot program waits for the tool";
}

// The 256 KiB image goes to the upper half of a 512 KiB ROM, ending at the top; the lower half
// stays 0xFF.
TEST_F(StateTest, FirmwareSeedsAnEmptyStateTopAligned) {
    auto config = Config();
    config.romSize = 512 * 1024;
    config.firmware = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionNew);
    Rig rig = StartRig(config);
    const auto flash = rig.sim->flash();
    ASSERT_EQ(flash.size(), 512u * 1024);
    EXPECT_TRUE(std::all_of(flash.begin(), flash.begin() + 256 * 1024, [](uint8_t b) { return b == 0xFF; }));
    EXPECT_TRUE(std::equal(flash.begin() + 256 * 1024, flash.end(), config.firmware->begin()));
    EXPECT_EQ(rig.sim->romVersion(), vk6sim::kSampleVersionNew);
    // The state file covers the whole ROM, not just the seeded image.
    EXPECT_EQ(fs::file_size(dir / "flash.bin"), 512u * 1024);
}

// Unlike the restart tests, this keeps one simulator object and one open client. The pty has to
// stay usable across the cycle, and the mode returns from the boot program to the reader firmware.
TEST_F(StateTest, PowerCycleInProcessReturnsToPowerUpMode) {
    Rig rig = StartRig(Config());
    ASSERT_NO_FATAL_FAILURE(EnterBootProgram(rig));
    rig.sim->powerCycle();
    EXPECT_EQ(rig.sim->mode(), Mode::ReaderFirmware);
    EXPECT_EQ(rig.wire->Exchange(ProbeFrame(), 8)[2], 0x30);
}

}  // namespace
