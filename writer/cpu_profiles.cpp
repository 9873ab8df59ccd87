/*
 * Holds the constant table that gives each CPU kind its boot-mode codes, clock rules and erase
 * layout, and finds rows in it by settings number or by name. The table's order is the
 * command-line order, while dialogItem carries a separate order for the dialog. Compile-time
 * checks keep numbers, names and dialog positions unique, which the lookups and the dialog list
 * rely on. Callers get pointers, references and a span into static data, so these stay valid and
 * nothing has to be freed.
 */
#include "writer/cpu_profiles.h"

#include <algorithm>

#include "writer/boot/boot_frame.h"
#include "writer/writer_settings.h"

namespace {

// RX630 and RX63T share their boot program's clock handling.
constexpr BootClock kConfiguredClock = {
    .selectsClockMode = true, .sendsInputFrequency = true, .fixedRatios = std::nullopt};
// RX630 user ROM (up to 2 MB): blocks 0-7 of 4 KB, 8-37 of 16 KB, 38-53 of 32 KB, 54-69 of 64 KB.
constexpr std::array<BlockRun, 4> kRx630Blocks = {{{8, 4096}, {30, 16384}, {16, 32768}, {16, 65536}}};
// RX63T user ROM (up to 512 KB): blocks 0-7 of 4 KB, 8-37 of 16 KB.
constexpr std::array<BlockRun, 2> kRx63TBlocks = {{{8, 4096}, {30, 16384}}};
// RX231 user ROM (up to 512 KB): 2 KB blocks throughout.
constexpr std::array<BlockRun, 1> kRx231Blocks = {{{256, 2048}}};

// Numbered blocks: 0-3 are the top 16 KB.
constexpr ErasePlan NumberedBlocks(std::span<const BlockRun> runs) {
    // The count of 4 holds only for a layout that starts with 4 KB blocks: 4 x 4096 = 16384 bytes.
    // The plan keeps a span, not a copy, so the array passed in must outlive it.
    return {.addressing = EraseAddressing::BlockNumber,
            .protectedBlocks = 4,
            .runs = runs,
            .endMarker = boot::kEndBlock};
}

constexpr std::array<CpuProfile, 3> kProfiles = {{
    {
        .settingsNumber = cpu_kind::kRX231,
        .name = "RX231",
        .dialogItem = 2,
        .deviceCode = {'8', 'a', '0', '2'},
        .deviceSelectionAck = 0x46,
        .transitionAck = boot::kAck,
        .idCodeAck = boot::kAck,
        // Its boot program runs from the internal clock: no clock mode, no input frequency, fixed ratios.
        .clock = {.selectsClockMode = false, .sendsInputFrequency = false, .fixedRatios = RatioPair{2, 1}},
        // 2 KB blocks named by address; the top 16 KB are the eight highest of them.
        .erase = {.addressing = EraseAddressing::BlockAddress,
                  .protectedBlocks = 8,
                  .runs = kRx231Blocks,
                  .endMarker = kRomEnd},
    },
    {
        .settingsNumber = cpu_kind::kRX630,
        .name = "RX630",
        .dialogItem = 0,
        .deviceCode = {'7', '5', '0', '5'},
        .deviceSelectionAck = boot::kAck,
        .transitionAck = 0x26,
        .idCodeAck = 0x26,
        .clock = kConfiguredClock,
        .erase = NumberedBlocks(kRx630Blocks),
    },
    {
        .settingsNumber = cpu_kind::kRX63T,
        .name = "RX63T",
        .dialogItem = 1,
        .deviceCode = {'7', 'n', '0', '5'},
        .deviceSelectionAck = boot::kAck,
        .transitionAck = 0x26,
        .idCodeAck = 0x26,
        .clock = kConfiguredClock,
        .erase = NumberedBlocks(kRx63TBlocks),
    },
}};

// With as many rows as positions, one match for each position makes dialogItem a permutation of 0
// to 2. CpuNamesInDialogOrder depends on this to index its list without leaving the range or a
// gap.
constexpr bool DialogItemsArePositions() {
    for (size_t item = 0; item < kProfiles.size(); ++item)
        if (std::count_if(kProfiles.begin(), kProfiles.end(), [item](const CpuProfile& p) {
                return p.dialogItem == static_cast<int>(item);
            }) != 1)
            return false;
    return true;
}
static_assert(DialogItemsArePositions(), "each dialog item names exactly one CPU kind");

// The lookups return the first match, so a second row with the same number or name could not be
// reached.
constexpr bool NumbersAndNamesAreUnique() {
    for (size_t i = 0; i < kProfiles.size(); ++i)
        for (size_t j = i + 1; j < kProfiles.size(); ++j)
            if (kProfiles[i].settingsNumber == kProfiles[j].settingsNumber ||
                kProfiles[i].name == kProfiles[j].name)
                return false;
    return true;
}
static_assert(NumbersAndNamesAreUnique(), "a settings number or a name would stand for two CPU kinds");

constexpr bool HasRow(int32_t settingsNumber) {
    return std::any_of(kProfiles.begin(), kProfiles.end(),
                       [settingsNumber](const CpuProfile& p) { return p.settingsNumber == settingsNumber; });
}
static_assert(HasRow(SerialTargetBlock{}.cpuKind), "the default CPU kind needs a row");

QString NameOf(const CpuProfile& profile) {
    return QString::fromLatin1(profile.name.data(), static_cast<qsizetype>(profile.name.size()));
}

}  // namespace

std::span<const CpuProfile> CpuProfiles() {
    return kProfiles;
}

const CpuProfile* CpuProfileByNumber(int32_t settingsNumber) {
    for (const CpuProfile& p : kProfiles)
        if (p.settingsNumber == settingsNumber) return &p;
    // Null lets a caller tell an unknown number from a known one; CpuProfileOrDefault turns it
    // into the default row.
    return nullptr;
}

const CpuProfile* CpuProfileByName(const QString& name) {
    // Only the input is put in upper case, so a row's own name must be upper case to be found:
    // "rx63t" becomes "RX63T" and matches.
    const QString upper = name.toUpper();
    for (const CpuProfile& p : kProfiles)
        if (upper == NameOf(p)) return &p;
    return nullptr;
}

const CpuProfile& DefaultCpuProfile() {
    // Dereferenced without a null check because the HasRow assertion fails the build when the
    // default number has no row.
    return *CpuProfileByNumber(SerialTargetBlock{}.cpuKind);
}

const CpuProfile& CpuProfileOrDefault(int32_t settingsNumber) {
    const CpuProfile* p = CpuProfileByNumber(settingsNumber);
    return p ? *p : DefaultCpuProfile();
}

QStringList CpuNames() {
    QStringList names;
    for (const CpuProfile& p : kProfiles) names.append(NameOf(p));
    return names;
}

QStringList CpuNamesInDialogOrder() {
    // Sized beforehand because names are placed by index, not appended: RX231 is first in the
    // table but goes to index 2, which gives RX630, RX63T, RX231.
    QStringList names(static_cast<qsizetype>(kProfiles.size()));
    for (const CpuProfile& p : kProfiles) names[p.dialogItem] = NameOf(p);
    return names;
}

QString CpuNameChoice() {
    QStringList names = CpuNames();
    const QString last = names.takeLast();
    // The three rows give "RX231, RX630 or RX63T"; a table of one row would give the bare name.
    return names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}
