#include "writer/cpu_profiles.h"

#include <algorithm>

#include "writer/boot_frame.h"
#include "writer/writer_settings.h"

namespace {

// RX630 and RX63T share their boot program's clock handling and their block layout.
constexpr BootClock kConfiguredClock = {
    .selectsClockMode = true, .sendsInputFrequency = true, .fixedRatios = std::nullopt};
// Numbered blocks: 0-3 are the top 16 KB.
constexpr ErasePlan kNumberedBlocks = {.addressing = EraseAddressing::BlockNumber,
                                       .protectedBlocks = 4,
                                       .lastBlock = 29,
                                       .blockBytes = 0,
                                       .endMarker = boot::kEndBlock};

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
                  .lastBlock = 0,
                  .blockBytes = 2048,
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
        .erase = kNumberedBlocks,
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
        .erase = kNumberedBlocks,
    },
}};

constexpr bool DialogItemsArePositions() {
    for (size_t item = 0; item < kProfiles.size(); ++item)
        if (std::count_if(kProfiles.begin(), kProfiles.end(), [item](const CpuProfile& p) {
                return p.dialogItem == static_cast<int>(item);
            }) != 1)
            return false;
    return true;
}
static_assert(DialogItemsArePositions(), "each dialog item names exactly one CPU kind");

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
    return nullptr;
}

const CpuProfile* CpuProfileByName(const QString& name) {
    const QString upper = name.toUpper();
    for (const CpuProfile& p : kProfiles)
        if (upper == NameOf(p)) return &p;
    return nullptr;
}

const CpuProfile& DefaultCpuProfile() {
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
    QStringList names(static_cast<qsizetype>(kProfiles.size()));
    for (const CpuProfile& p : kProfiles) names[p.dialogItem] = NameOf(p);
    return names;
}

QString CpuNameChoice() {
    QStringList names = CpuNames();
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

std::vector<uint32_t> EraseTargets(const ErasePlan& plan, const TargetMap& map) {
    std::vector<uint32_t> targets;
    if (plan.addressing == EraseAddressing::BlockNumber) {
        for (uint32_t b = plan.protectedBlocks; b <= plan.lastBlock; ++b) targets.push_back(b);
        return targets;
    }
    const int64_t blocks = static_cast<int64_t>(map.RomBytes() / plan.blockBytes) - plan.protectedBlocks;
    uint32_t address = map.romEnd - (plan.protectedBlocks + 1) * plan.blockBytes + 1;  // highest one erased
    for (int64_t k = 0; k < blocks; ++k, address -= plan.blockBytes) targets.push_back(address);
    return targets;
}
