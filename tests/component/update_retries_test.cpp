// The retries of a damaged line against the simulated R/W, by what reached the module: a page whose
// acknowledgement was lost is read back (the programming sequence ended for the read) and then left, written
// again, or its erase block erased and written again; a checksum error sends the page again. Each run ends
// OK with the image in flash and its retry counted and said.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/sim_update_rig.h"

namespace {

uint32_t Be32At(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
}

// A frame as this test reads it: its name, with the address of a page or a memory read.
std::string Named(const vk6sim::FrameRecord& f) {
    char address[16] = "";
    if ((f.name == "Program256Bytes" || f.name == "Lost") && f.bytes.size() > 6)
        std::snprintf(address, sizeof address, " %08X", Be32At(f.bytes, 1));
    if (f.name == "MemoryRead" && f.bytes.size() >= 12)
        std::snprintf(address, sizeof address, " %08X", Be32At(f.bytes, 3));
    if (f.name == "BlockErasureByAddress" && f.bytes.size() >= 7)
        std::snprintf(address, sizeof address, " %08X", Be32At(f.bytes, 2));
    return f.name + address;
}

// The address of the n-th page (from 1) the update sends: the n-th page of the image holding data.
uint32_t DataPage(const std::vector<uint8_t>& image, uint32_t romStart, int n) {
    for (size_t at = 0; at < 0x3C000; at += 256)
        if (std::any_of(image.begin() + static_cast<std::ptrdiff_t>(at),
                        image.begin() + static_cast<std::ptrdiff_t>(at + 256),
                        [](uint8_t b) { return b != 0xFF; }) &&
            --n == 0)
            return romStart + static_cast<uint32_t>(at);
    return 0;
}

std::string Hex(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", address);
    return text;
}

TEST(UpdateRetries, APageWhoseAcknowledgementWasLostIsSettledByItsReadBack) {
    struct Case {
        const char* name;
        std::function<void(vk6sim::FaultConfig&)> set;
        // What reaches the module from the ninth page frame on, up to the tenth page: `page` stands for
        // the ninth page's address, `block` for its erase block's, `before` for the block's earlier pages.
        std::function<std::vector<std::string>(uint32_t page, const std::vector<std::string>& before)> frames;
        RetryCause cause;
    };
    const auto readBack = [](uint32_t page) {
        return std::vector<std::string>{"Program256Bytes " + Hex(page), "ProgramEnd",
                                        "MemoryRead " + Hex(page)};
    };
    const Case cases[] = {
        {"programmed, its acknowledgement lost: as sent", [](auto& f) { f.dropPage = 9; },
         [&](uint32_t page, const auto&) {
             auto v = readBack(page);
             v.push_back("UserAreaProgrammingSelection");
             return v;
         },
         RetryCause::PageAcknowledgement},
        {"programmed, its acknowledgement damaged: as sent", [](auto& f) { f.damagePageAck = 9; },
         [&](uint32_t page, const auto&) {
             auto v = readBack(page);
             v.push_back("UserAreaProgrammingSelection");
             return v;
         },
         RetryCause::PageAcknowledgement},
        {"lost on the line: blank, programmed again", [](auto& f) { f.losePage = 9; },
         [&](uint32_t page, const auto&) {
             return std::vector<std::string>{"Lost " + Hex(page), "ProgramEnd", "MemoryRead " + Hex(page),
                                             "UserAreaProgrammingSelection", "Program256Bytes " + Hex(page)};
         },
         RetryCause::PageAcknowledgement},
        {"half written, unacknowledged: its block erased and written again",
         [](auto& f) { f.partPageLoseAck = 9; },
         [&](uint32_t page, const std::vector<std::string>& before) {
             auto v = readBack(page);
             for (const char* name : {"ErasureSelection", "", "EraseEnd", "UserAreaProgrammingSelection"})
                 v.push_back(*name ? name : "BlockErasureByAddress " + Hex(page & ~0x7FFu));
             v.insert(v.end(), before.begin(), before.end());
             v.push_back("Program256Bytes " + Hex(page));
             return v;
         },
         RetryCause::PageAcknowledgement},
        {"the boot program's checksum error: sent again", [](auto& f) { f.badSumPage = 9; },
         [&](uint32_t page, const auto&) {
             return std::vector<std::string>{"Program256Bytes " + Hex(page), "Program256Bytes " + Hex(page)};
         },
         RetryCause::ChecksumError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vk6sim::SimConfig config;
        c.set(config.faults);
        SimUpdateRig rig(config);
        const UpdateOutcome outcome = rig.Update();
        ASSERT_TRUE(outcome.ok) << rig.log.lines.join(u'\n').toStdString();
        EXPECT_TRUE(rig.FlashBelowCrcEndEqualsImage());
        EXPECT_EQ(outcome.retries.Total(), 1);
        EXPECT_EQ(outcome.retries.Of(c.cause), 1);
        EXPECT_EQ(rig.log.lines.filter(QStringLiteral("通信エラーのため 1 回再試行しました")).size(), 1);

        const uint32_t ninth = DataPage(rig.image, rig.sim->romStart(), 9);
        const uint32_t tenth = DataPage(rig.image, rig.sim->romStart(), 10);
        std::vector<std::string> before;  // the block's pages with data below the ninth
        for (int n = 1; n < 9; ++n)
            if (const uint32_t a = DataPage(rig.image, rig.sim->romStart(), n); a >= (ninth & ~0x7FFu))
                before.push_back("Program256Bytes " + Hex(a));
        std::vector<std::string> names;
        for (const auto& f : rig.sim->frameLog()) names.push_back(Named(f));
        const auto from = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
            return n == "Program256Bytes " + Hex(ninth) || n == "Lost " + Hex(ninth);
        });
        const auto to = std::find(from, names.end(), "Program256Bytes " + Hex(tenth));
        ASSERT_NE(to, names.end());
        EXPECT_EQ(std::vector<std::string>(from, to), c.frames(ninth, before));
    }
}

// The EEPROM write whose answer was lost is read back before anything else is written: as written, the
// restore goes on without writing it twice.
TEST(UpdateRetries, AnEepromWriteWhoseAnswerWasLostIsReadBackNotWrittenTwice) {
    vk6sim::SimConfig config;
    config.faults.loseEepromWriteAck = 1;
    SimUpdateRig rig(config);
    rig.settings.main.eepromRestore = true;
    const UpdateOutcome outcome = rig.Update();
    ASSERT_TRUE(outcome.ok) << rig.log.lines.join(u'\n').toStdString();
    EXPECT_EQ(outcome.retries.Of(RetryCause::EepromWrite), 1);
    const std::vector<std::string> names = rig.FrameNames();
    const auto first = std::find(names.begin(), names.end(), "EepromWrite");
    ASSERT_NE(first, names.end());
    EXPECT_EQ(*(first + 1), "EepromRead") << "read back before the next write";
    EXPECT_EQ(rig.Count("EepromWrite"), 5u) << "the all-data block and the four areas, each once";
}

}  // namespace
