/*
 * Holds the fixed per-chip data and turns chip names, ROM size labels and block numbers into
 * values. Lookups by kind return a reference into one constant table, and EraseBlocks uses that
 * entry's eraseByAddress flag to choose its layout. For numbered chips it counts up through
 * NumberedBlock until a block falls outside the ROM. Text or numbers that match nothing give
 * nullopt.
 */
#include "sim/cpu_profile.h"

#include <algorithm>
#include <cctype>

namespace vk6sim {

namespace {

const CpuProfile kProfiles[] = {
    {CpuKind::Rx231,
     "RX231",
     {'8', 'a', '0', '2'},
     0x46,
     0x06,
     true,
     true,
     {0x00},
     {1, 2, 4, 8},
     {{{100, 5400}, {100, 3200}}},
     {800, 2000}},
    {CpuKind::Rx630,
     "RX630",
     {'7', '5', '0', '5'},
     0x06,
     0x26,
     false,
     false,
     {0x00, 0x01},
     {1, 2, 4, 8},
     {{{800, 10000}, {800, 5000}}},
     {800, 1400}},
    {CpuKind::Rx63T,
     "RX63T",
     {'7', 'n', '0', '5'},
     0x06,
     0x26,
     false,
     false,
     {0x00, 0x01},
     {1, 2, 4, 8},
     {{{800, 10000}, {800, 5000}}},
     {800, 1400}},
};

}  // namespace

const CpuProfile& ProfileFor(CpuKind kind) {
    for (const auto& p : kProfiles)
        if (p.kind == kind) return p;
    // A kind outside the table falls back to the first entry, so the order of kProfiles matters
    // here.
    return kProfiles[0];
}

const char* CpuName(CpuKind kind) {
    return ProfileFor(kind).name;
}

std::optional<CpuKind> ParseCpuKind(const std::string& text) {
    std::string t;
    for (char c : text) t += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (t == "RX231" || t == "5") return CpuKind::Rx231;
    if (t == "RX630" || t == "6") return CpuKind::Rx630;
    if (t == "RX63T" || t == "7") return CpuKind::Rx63T;
    return std::nullopt;
}

std::optional<EraseBlock> NumberedBlock(uint32_t number, uint32_t romStart) {
    // The manual's table of the user ROM, from address 0xFFFFFFFF down: EB00-EB07 4 KB, EB08-EB37 16 KB,
    // EB38-EB53 32 KB, EB54-EB69 64 KB (2 MB in all).
    struct Group {
        uint32_t first, last, size;
    };
    static const Group kGroups[] = {{0, 7, 0x1000}, {8, 37, 0x4000}, {38, 53, 0x8000}, {54, 69, 0x10000}};
    // Needs 64 bits, since one past the last address does not fit in 32.
    uint64_t end = 0x100000000ull;  // one past the block
    for (const auto& g : kGroups) {
        if (number <= g.last) {
            // Block 8: group 0 has already moved end down by 8 * 0x1000 to 0xFFFF8000, so the
            // start is 0xFFFF8000 - 0x4000 = 0xFFFF4000.
            const uint64_t start = end - uint64_t{number - g.first + 1} * g.size;
            // A block that only partly lies in the ROM is refused as well.
            if (start < romStart) return std::nullopt;
            return EraseBlock{static_cast<uint32_t>(start), g.size};
        }
        end -= uint64_t{g.last - g.first + 1} * g.size;
    }
    return std::nullopt;
}

std::vector<EraseBlock> EraseBlocks(CpuKind kind, uint32_t romStart) {
    std::vector<EraseBlock> blocks;
    if (ProfileFor(kind).eraseByAddress) {
        for (uint64_t a = 0xFFFFF800ull; a >= romStart; a -= 0x800)
            blocks.push_back({static_cast<uint32_t>(a), 0x800});
        return blocks;
    }
    for (uint32_t n = 0; n < 255; ++n) {
        auto b = NumberedBlock(n, romStart);
        // Addresses fall as numbers rise, so the first block that does not fit ends the list;
        // numbers past 69 stop it too.
        if (!b) break;
        blocks.push_back(*b);
    }
    return blocks;
}

std::optional<uint32_t> ParseRomSize(const std::string& text) {
    struct Entry {
        const char* label;
        uint32_t bytes;
    };
    static const Entry kSizes[] = {
        {"32K", 32u << 10},   {"48K", 48u << 10},   {"64K", 64u << 10},   {"96K", 96u << 10},
        {"128K", 128u << 10}, {"192K", 192u << 10}, {"256K", 256u << 10}, {"320K", 320u << 10},
        {"384K", 384u << 10}, {"512K", 512u << 10}, {"768K", 768u << 10}, {"1M", 1u << 20},
        {"1.5M", 3u << 19},   {"2M", 2u << 20},
    };
    std::string t;
    // toupper is undefined for negative values, hence the cast to unsigned char first.
    for (char c : text) t += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& e : kSizes)
        if (t == e.label) return e.bytes;
    return std::nullopt;
}

}  // namespace vk6sim
