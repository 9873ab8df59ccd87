/*
 * Works out which blocks an update erases and checks addresses and image pages against them.
 * PlanErase walks the blocks from the top of the ROM down and gives a series only if the map's
 * borders fall on block borders. BlockHolding relies on that check before it walks again for one
 * address, and FirstPageOutsideErase takes the finished series.
 */
#include "writer/erase_plan.h"

#include <algorithm>

#include "writer/boot/boot_frame.h"
#include "writer/image/image_facts.h"

std::optional<EraseSeries> PlanErase(const ErasePlan& plan, const TargetMap& map) {
    if (map.romEnd != kRomEnd || map.romStart > map.crcEnd) return std::nullopt;
    EraseSeries series;
    // Kept in 64 bits so that adding 1 to the ROM end cannot wrap to 0.
    uint64_t top = uint64_t{kRomEnd} + 1;  // one past the block being looked at
    uint32_t number = 0;
    for (const BlockRun& run : plan.runs) {
        for (uint32_t k = 0; k < run.count; ++k, ++number) {
            const uint64_t start = top - run.bytes;
            if (start < map.romStart) return std::nullopt;  // ROM start falls inside this block
            // The lowest protected block must start right above crcEnd. With eight protected
            // blocks of 2 KB this is tested at number 7, whose start lies 16 KB below the top.
            if (number + 1 == plan.protectedBlocks && start != uint64_t{map.crcEnd} + 1) return std::nullopt;
            if (number >= plan.protectedBlocks) {
                series.targets.push_back(
                    plan.addressing == EraseAddressing::BlockNumber ? number : static_cast<uint32_t>(start));
                // The walk goes downwards, so the first target fixes the upper end and each later
                // one lowers the lower end.
                if (series.targets.size() == 1) series.highest = static_cast<uint32_t>(top - 1);
                series.lowest = static_cast<uint32_t>(start);
            }
            top = start;
            // A chip with less ROM than the runs describe ends the walk early here.
            if (start == map.romStart) {
                if (series.targets.empty()) return std::nullopt;
                return series;
            }
        }
    }
    return std::nullopt;  // the chip's ROM ends above ROM start
}

std::optional<EraseBlockSpan> BlockHolding(const ErasePlan& plan, const TargetMap& map, uint32_t address) {
    const std::optional<EraseSeries> series = PlanErase(plan, map);
    // Protected blocks lie above series->highest, so an address in them gets nullopt.
    if (!series || address < series->lowest || address > series->highest) return std::nullopt;
    uint64_t top = uint64_t{kRomEnd} + 1;
    uint32_t number = 0;
    for (const BlockRun& run : plan.runs) {
        for (uint32_t k = 0; k < run.count; ++k, ++number) {
            const uint64_t start = top - run.bytes;
            if (address >= start && address < top) {
                const uint32_t target =
                    plan.addressing == EraseAddressing::BlockNumber ? number : static_cast<uint32_t>(start);
                return EraseBlockSpan{target, static_cast<uint32_t>(start), static_cast<uint32_t>(top - 1)};
            }
            top = start;
        }
    }
    return std::nullopt;
}

std::optional<uint32_t> FirstPageOutsideErase(const EraseSeries& series, std::span<const uint8_t> image,
                                              const TargetMap& map) {
    const std::span<const uint8_t> written = WrittenPart(image, map);
    for (size_t offset = 0; offset < written.size(); offset += boot::kPageSize) {
        const auto page = written.subspan(offset, std::min(boot::kPageSize, written.size() - offset));
        if (std::all_of(page.begin(), page.end(), [](uint8_t b) { return b == 0xFF; })) continue;
        const uint64_t first = map.romStart + offset;
        // A short last page still counts at its full size.
        const uint64_t last = first + boot::kPageSize - 1;
        if (first < series.lowest || last > series.highest) return static_cast<uint32_t>(first);
    }
    return std::nullopt;
}
