// What the update erases for a ROM map, worked out from the chip's block layout (writer/cpu_profiles.h),
// and the proof, before anything is erased, that every page the update programs lies in what it erases.
// A block the chip does not have is refused by its boot program and leaves the module half erased; a page
// programmed over an unerased block is refused the same way. Neither must ever reach the wire.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "writer/cpu_profiles.h"
#include "writer/target_map.h"

struct EraseSeries {
    // Block numbers (ascending) or block start addresses (descending): top down, in the order they are sent.
    std::vector<uint32_t> targets;
    // The addresses the series erases, both included.
    uint32_t lowest = 0;
    uint32_t highest = 0;
};

// The blocks from just below the protected ones down to ROM start; nullopt when the map's ROM range is
// not a whole number of the chip's blocks (a ROM size the chip does not come with, or whose start falls
// inside a block), or when the protected blocks are not exactly the top above the CRC end.
std::optional<EraseSeries> PlanErase(const ErasePlan& plan, const TargetMap& map);

// One block of the series: what its erase command names (a number or an address) and the bytes it holds.
struct EraseBlockSpan {
    uint32_t target;
    uint32_t first;
    uint32_t last;
};
// The block of the series that holds `address`; nullopt when the series does not erase it (the protected
// top, below ROM start, or a map PlanErase refuses). A page found partly written is mended by erasing it.
std::optional<EraseBlockSpan> BlockHolding(const ErasePlan& plan, const TargetMap& map, uint32_t address);

// The first page the page loop would program (a 256-byte page below the CRC end holding a byte other than
// 0xFF) that does not lie wholly in what the series erases; nullopt when there is none.
std::optional<uint32_t> FirstPageOutsideErase(const EraseSeries& series, std::span<const uint8_t> image,
                                              const TargetMap& map);
