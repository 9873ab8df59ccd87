// The erase plan of each chip for every ROM size the settings offer, written out here by hand from the
// chips' block tables, and the proof that every page to be written lies in what is erased.
#include "writer/erase_plan.h"

#include <gtest/gtest.h>

#include <optional>

#include "writer/image/image_checks.h"
#include "writer/writer_settings.h"

namespace {

// Block numbers from..to, ascending.
std::vector<uint32_t> Numbers(uint32_t from, uint32_t to) {
    std::vector<uint32_t> numbers;
    for (uint32_t b = from; b <= to; ++b) numbers.push_back(b);
    return numbers;
}

// 2 KB block addresses from the highest below the top 16 KB down to ROM start.
std::vector<uint32_t> Addresses(uint32_t romStart) {
    std::vector<uint32_t> addresses;
    for (uint64_t a = 0xFFFFB800u; a >= romStart; a -= 0x800) addresses.push_back(static_cast<uint32_t>(a));
    return addresses;
}

struct PlanRow {
    const char* label;  // the ROM size label of this index
    int32_t romSizeIndex;
    uint32_t romStart;
    std::optional<uint32_t> lastNumber;  // RX630/RX63T: blocks 4..lastNumber; nullopt: not mapped
    bool onRx63T;                        // the RX63T comes with this size too
    bool onRx231;
};

// Sizes without a map of their own share the 64 KB map.
const PlanRow kRows[] = {
    {"4K", 0, 0xFFFF0000u, 9, true, true},       {"24K", 4, 0xFFFF0000u, 9, true, true},
    {"32K", 5, 0xFFFF8000u, 7, true, true},      {"48K", 6, 0xFFFF4000u, 8, true, true},
    {"64K", 7, 0xFFFF0000u, 9, true, true},      {"96K", 8, 0xFFFE8000u, 11, true, true},
    {"128K", 9, 0xFFFE0000u, 13, true, true},    {"192K", 10, 0xFFFF0000u, 9, true, true},
    {"256K", 11, 0xFFFC0000u, 21, true, true},   {"320K", 12, 0xFFFF0000u, 9, true, true},
    {"384K", 13, 0xFFFA0000u, 29, true, true},   {"512K", 14, 0xFFF80000u, 37, true, true},
    {"768K", 15, 0xFFF40000u, 45, false, false}, {"1M", 16, 0xFFF00000u, 53, false, false},
    {"1.5M", 17, 0xFFE80000u, 61, false, false}, {"2M", 18, 0xFFE00000u, 69, false, false},
};

TEST(ErasePlan, EveryRomSizeOfEveryChip) {
    for (const PlanRow& row : kRows) {
        SCOPED_TRACE(row.label);
        for (const int32_t kind : {cpu_kind::kRX630, cpu_kind::kRX63T}) {
            const TargetMap map = TargetMapFor(kind, row.romSizeIndex);
            ASSERT_EQ(map.romStart, row.romStart);
            const auto series = PlanErase(CpuProfileByNumber(kind)->erase, map);
            if (kind == cpu_kind::kRX63T && !row.onRx63T) {
                EXPECT_FALSE(series) << "RX63T";
                continue;
            }
            ASSERT_TRUE(series) << kind;
            EXPECT_EQ(series->targets, Numbers(4, *row.lastNumber)) << kind;
            EXPECT_EQ(series->lowest, row.romStart);
            EXPECT_EQ(series->highest, 0xFFFFBFFFu);
        }
        const auto series = PlanErase(CpuProfileByNumber(cpu_kind::kRX231)->erase,
                                      TargetMapFor(cpu_kind::kRX231, row.romSizeIndex));
        if (!row.onRx231) {
            EXPECT_FALSE(series) << "RX231";
            continue;
        }
        ASSERT_TRUE(series);
        EXPECT_EQ(series->targets, Addresses(row.romStart));
        EXPECT_EQ(series->lowest, row.romStart);
        EXPECT_EQ(series->highest, 0xFFFFBFFFu);
    }
}

TEST(ErasePlan, AStartInsideABlockOrAMovedTopIsNotMapped) {
    const ErasePlan& rx630 = CpuProfileByNumber(cpu_kind::kRX630)->erase;
    TargetMap map = TargetMapFor(cpu_kind::kRX630, 11);
    map.romStart = 0xFFFC2000u;  // inside 16 KB block 21
    EXPECT_FALSE(PlanErase(rx630, map));
    map.romStart = 0xFFF44000u;  // inside 32 KB block 45
    EXPECT_FALSE(PlanErase(rx630, map));
    map = TargetMapFor(cpu_kind::kRX630, 11);
    map.crcEnd = 0xFFFF7FFFu;  // the protected blocks would no longer be the top above the CRC end
    EXPECT_FALSE(PlanErase(rx630, map));
}

// An image for the map with data in the given pages only.
std::vector<uint8_t> ImageWithPagesAt(const TargetMap& map, std::initializer_list<uint32_t> pages) {
    std::vector<uint8_t> image(map.RomBytes(), 0xFF);
    for (const uint32_t address : pages) image[address - map.romStart + 17] = 0x5A;
    return image;
}

TEST(ErasePlan, EveryPageToWriteMustLieInWhatIsErased) {
    const TargetMap map = TargetMapFor(cpu_kind::kRX630, 14);  // 512 KB
    const auto image = ImageWithPagesAt(map, {0xFFF80000u, 0xFFFFBF00u});
    // The plan this tool used to have for every ROM size: blocks 4 to 29, down to 0xFFFA0000 only.
    const EraseSeries fourTo29{Numbers(4, 29), 0xFFFA0000u, 0xFFFFBFFFu};
    EXPECT_EQ(FirstPageOutsideErase(fourTo29, image, map), 0xFFF80000u);
    const auto series = PlanErase(CpuProfileByNumber(cpu_kind::kRX630)->erase, map);
    ASSERT_TRUE(series);
    EXPECT_EQ(FirstPageOutsideErase(*series, image, map), std::nullopt);
    // A series one block short at the top misses the highest page.
    const EraseSeries shortTop{Numbers(5, 37), 0xFFF80000u, 0xFFFFAFFFu};
    EXPECT_EQ(FirstPageOutsideErase(shortTop, image, map), 0xFFFFBF00u);
    // Blank pages are never written, so they need no erase.
    EXPECT_EQ(FirstPageOutsideErase(fourTo29, ImageWithPagesAt(map, {0xFFFA0000u}), map), std::nullopt);
}

// The block a partly written page is mended by erasing: its command's target and its bytes.
TEST(ErasePlan, TheBlockThatHoldsAnAddress) {
    struct Row {
        int32_t kind;
        int32_t romSizeIndex;
        uint32_t address;
        std::optional<EraseBlockSpan> block;
    };
    const Row rows[] = {
        {cpu_kind::kRX231, 11, 0xFFFC0100u, EraseBlockSpan{0xFFFC0000u, 0xFFFC0000u, 0xFFFC07FFu}},
        {cpu_kind::kRX231, 11, 0xFFFFBF00u, EraseBlockSpan{0xFFFFB800u, 0xFFFFB800u, 0xFFFFBFFFu}},
        {cpu_kind::kRX231, 11, 0xFFFFC000u, std::nullopt},  // the protected top
        {cpu_kind::kRX231, 11, 0xFFFBFF00u, std::nullopt},  // below ROM start
        // 4 KB blocks 4 to 7 under the top, 16 KB below them.
        {cpu_kind::kRX630, 13, 0xFFFFB000u, EraseBlockSpan{4, 0xFFFFB000u, 0xFFFFBFFFu}},
        {cpu_kind::kRX630, 13, 0xFFFF8100u, EraseBlockSpan{7, 0xFFFF8000u, 0xFFFF8FFFu}},
        {cpu_kind::kRX630, 13, 0xFFFF7F00u, EraseBlockSpan{8, 0xFFFF4000u, 0xFFFF7FFFu}},
        {cpu_kind::kRX630, 13, 0xFFFA0000u, EraseBlockSpan{29, 0xFFFA0000u, 0xFFFA3FFFu}},
        {cpu_kind::kRX630, 13, 0xFFFFC100u, std::nullopt},
    };
    for (const Row& row : rows) {
        const auto block = BlockHolding(CpuProfileByNumber(row.kind)->erase,
                                        TargetMapFor(row.kind, row.romSizeIndex), row.address);
        ASSERT_EQ(block.has_value(), row.block.has_value()) << std::hex << row.address;
        if (!block) continue;
        EXPECT_EQ(block->target, row.block->target) << std::hex << row.address;
        EXPECT_EQ(block->first, row.block->first) << std::hex << row.address;
        EXPECT_EQ(block->last, row.block->last) << std::hex << row.address;
    }
}

TEST(ErasePlan, TheUpdateRefusesARomSizeTheChipCannotErase) {
    const TargetMap map = TargetMapFor(cpu_kind::kRX63T, 16);  // 1 MB: the RX63T has at most 512 KB
    const auto image = ImageWithPagesAt(map, {0xFFF00000u});
    EXPECT_EQ(CheckErasePlanForUpdate(CpuProfileByNumber(cpu_kind::kRX63T)->erase, image, map),
              ImageRefusal::RomNotMapped);
    EXPECT_EQ(CheckErasePlanForUpdate(CpuProfileByNumber(cpu_kind::kRX630)->erase, image, map),
              ImageRefusal::None);
    EXPECT_EQ(RefusalToken(ImageRefusal::RomNotMapped), QStringLiteral("rom-size-unmapped"));
    EXPECT_TRUE(RefusalReason(ImageRefusal::RomNotMapped, LayoutOf(map), map).contains("FFF00000-FFFFFFFF"));
}

}  // namespace
