/*
 * Starts a simulator with a client on its pty and drives it byte by byte through the boot
 * protocol. The order is fixed: the reader firmware accepts the program-mode code, the bit rate is
 * matched, the device and new rate are chosen, and then erasing and programming can follow. The
 * steps share the Rig, whose cpu decides which frames and acknowledgements are used. The void
 * steps use ASSERT, which leaves only the function it stands in, so callers wrap them in
 * ASSERT_NO_FATAL_FAILURE to stop as well.
 */
#include "tests/sim/sim_rig.h"

#include <thread>

namespace vk6test {

using namespace std::chrono_literals;

// Wire timing is off so that tests do not wait for paced bytes.
vk6sim::SimConfig BaseConfig(vk6sim::CpuKind cpu) {
    vk6sim::SimConfig c;
    c.cpu = cpu;
    c.programModeCode = kProgramModeCode;
    c.wireTiming = false;
    if (cpu != vk6sim::CpuKind::Rx231) c.romSize = 384 * 1024;  // blocks 0-29 exactly
    return c;
}

// The simulator has to be started before the client opens its slave path. Rig declares sim before
// wire, so the client is destroyed first.
Rig StartRig(const vk6sim::SimConfig& config) {
    Rig rig;
    rig.cpu = config.cpu;
    rig.sim = std::make_unique<vk6sim::Simulator>(config);
    rig.sim->start();
    rig.wire = std::make_unique<WireClient>(rig.sim->slavePath(), config.readerSpeed);
    return rig;
}

// Polls 400 times at 5 ms, about 2 seconds in total, before giving up.
bool WaitForMode(const vk6sim::Simulator& sim, vk6sim::Mode mode) {
    for (int i = 0; i < 400; ++i) {
        if (sim.mode() == mode) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

// The digits travel as characters, not as numbers: nine digits after 0x9B make 10 data bytes.
Bytes SetProgramModeFrame(const std::string& digits) {
    Bytes data(1, 0x9B);
    for (char c : digits) data.push_back(static_cast<uint8_t>(c));
    return ReaderFrame(0x4E, data);
}

Bytes ProbeFrame() {
    return ReaderFrame(0x4E, {0x00, 0x00, 0x00, 0x08, 0x01, 0x00, 0x00});
}

uint8_t AckFor(vk6sim::CpuKind cpu) {
    return cpu == vk6sim::CpuKind::Rx231 ? 0x06 : 0x26;
}

void EnterBootProgram(Rig& rig) {
    const Bytes reply = rig.wire->Exchange(SetProgramModeFrame(kProgramModeCode), 8);
    ASSERT_EQ(reply.size(), 8u);
    ASSERT_EQ(reply[2], 0x30);
    ASSERT_TRUE(WaitForMode(*rig.sim, vk6sim::Mode::BootProgram));
}

void MatchBitRate(Rig& rig) {
    ASSERT_EQ(rig.wire->Exchange({0x00}, 1), Bytes{0x00});
    ASSERT_EQ(rig.wire->Exchange({0x55}, 1), Bytes{0xE6});
}

void SelectDeviceAndRate(Rig& rig, uint32_t newRate) {
    const auto& profile = vk6sim::ProfileFor(rig.cpu);
    const Bytes code(profile.deviceCode.begin(), profile.deviceCode.end());
    ASSERT_EQ(rig.wire->Exchange(BootFrame(0x10, code), 1), Bytes{profile.deviceSelectAck});
    // The rate is sent in hundreds, high byte first: 115200 becomes 1152 = 0x0480, sent as 04 80.
    const uint16_t rate = static_cast<uint16_t>(newRate / 100);
    Bytes rateFrame;
    if (rig.cpu == vk6sim::CpuKind::Rx231) {
        rateFrame =
            BootFrame(0x3F, {static_cast<uint8_t>(rate >> 8), static_cast<uint8_t>(rate), 0, 0, 2, 2, 1});
    } else {
        // The non-Rx231 chips first report their modes; the third byte of that reply is sent back
        // as the selection.
        const Bytes modes = rig.wire->Exchange({0x21}, 5);
        ASSERT_GE(modes.size(), 3u);
        ASSERT_EQ(modes[0], 0x31);
        ASSERT_EQ(rig.wire->Exchange(BootFrame(0x11, {modes[2]}), 1), Bytes{0x06});
        rateFrame = BootFrame(
            0x3F, {static_cast<uint8_t>(rate >> 8), static_cast<uint8_t>(rate), 0x05, 0x4C, 2, 4, 2});
    }
    ASSERT_EQ(rig.wire->Exchange(rateFrame, 1), Bytes{0x06});
    // The acknowledgement still comes at the old speed, so the client switches only after reading
    // it. The 0x06 exchange then confirms the new speed from both ends.
    rig.wire->SetSpeed(newRate);
    ASSERT_EQ(rig.wire->Exchange({0x06}, 1), Bytes{0x06});
}

void EnterCommandState(Rig& rig, uint32_t newRate, bool expectIdCheck) {
    ASSERT_NO_FATAL_FAILURE(EnterBootProgram(rig));
    ASSERT_NO_FATAL_FAILURE(MatchBitRate(rig));
    ASSERT_NO_FATAL_FAILURE(SelectDeviceAndRate(rig, newRate));
    ASSERT_EQ(rig.wire->Exchange({0x40}, 1),
              Bytes{static_cast<uint8_t>(expectIdCheck ? 0x16 : AckFor(rig.cpu))});
}

void EraseUserArea(Rig& rig) {
    ASSERT_EQ(rig.wire->Exchange({0x48}, 1), Bytes{0x06});
    const uint32_t romStart = rig.sim->romStart();
    if (rig.cpu == vk6sim::CpuKind::Rx231) {
        // Goes down in 0x800-byte blocks. From 0xFFFFB800 to a ROM start of 0xFFFC0000 that is 120
        // erase frames; the area from 0xFFFFC000 up is left alone.
        for (uint64_t a = 0xFFFFB800; a >= romStart; a -= 0x800)
            ASSERT_EQ(rig.wire->Exchange(BootFrame(0x59, Be32(static_cast<uint32_t>(a))), 1), Bytes{0x06})
                << std::hex << a;
        ASSERT_EQ(rig.wire->Exchange(BootFrame(0x59, Be32(0xFFFFFFFF)), 1), Bytes{0x06});
    } else {
        for (uint8_t b = 4; b <= 29; ++b)
            ASSERT_EQ(rig.wire->Exchange(BootFrame(0x58, {b}), 1), Bytes{0x06}) << int(b);
        // 0xFF in place of a block number ends the erase sequence, as 0xFFFFFFFF does in the
        // address form.
        ASSERT_EQ(rig.wire->Exchange(BootFrame(0x58, {0xFF}), 1), Bytes{0x06});
    }
}

// image must reach from romStart to at least 0xFFFFC000. EXPECT is used since ASSERT cannot return
// from a function with a result.
int ProgramImage(Rig& rig, const std::vector<uint8_t>& image, uint32_t romStart) {
    EXPECT_EQ(rig.wire->Exchange({0x43}, 1), Bytes{0x06});
    int sent = 0;
    for (uint64_t a = romStart; a < 0xFFFFC000ull; a += 256) {
        const size_t off = static_cast<size_t>(a - romStart);
        // A page of 0xFF equals erased flash, so skipping it is right only after an erase.
        bool blank = true;
        for (size_t i = 0; i < 256; ++i) blank = blank && image[off + i] == 0xFF;
        if (blank) continue;
        Bytes frame = Concat({0x50}, Be32(static_cast<uint32_t>(a)));
        frame.insert(frame.end(), image.begin() + static_cast<std::ptrdiff_t>(off),
                     image.begin() + static_cast<std::ptrdiff_t>(off + 256));
        frame.push_back(ComplementSum(frame));
        const Bytes ack = rig.wire->Exchange(frame, 1);
        EXPECT_EQ(ack, Bytes{0x06}) << std::hex << a;
        // Stops at the first page not acknowledged, without the closing frame; the result counts
        // the acknowledged pages.
        if (ack != Bytes{0x06}) return sent;
        ++sent;
    }
    // The closing frame has address 0xFFFFFFFF and no data. 50 + 4 * FF ends in 4C, and B4 brings
    // the sum to zero.
    EXPECT_EQ(rig.wire->Exchange({0x50, 0xFF, 0xFF, 0xFF, 0xFF, 0xB4}, 1), Bytes{0x06});
    return sent;
}

}  // namespace vk6test
