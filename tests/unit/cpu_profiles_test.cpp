// The CPU profile table: lookups by settings number and by name, the name lists every user sees, and the
// erase plans it gives per ROM map.
#include "writer/cpu_profiles.h"

#include <gtest/gtest.h>

#include "writer/writer_settings.h"

namespace {

TEST(CpuProfiles, LookUpByNumberAndByNameBothWays) {
    struct Row {
        int32_t number;
        const char* name;
    };
    // The settings numbers are stored in settings files and never change.
    for (const Row& row : {Row{5, "RX231"}, Row{6, "RX630"}, Row{7, "RX63T"}}) {
        const CpuProfile* byNumber = CpuProfileByNumber(row.number);
        ASSERT_NE(byNumber, nullptr) << row.name;
        EXPECT_EQ(byNumber->name, row.name);
        for (const QString& typed :
             {QString::fromLatin1(row.name), QString::fromLatin1(row.name).toLower()}) {
            const CpuProfile* byName = CpuProfileByName(typed);
            ASSERT_NE(byName, nullptr) << typed.toStdString();
            EXPECT_EQ(byName->settingsNumber, row.number) << typed.toStdString();
        }
    }
    for (int32_t unknown : {-1, 0, 4, 8, 231}) {
        EXPECT_EQ(CpuProfileByNumber(unknown), nullptr) << unknown;
        EXPECT_EQ(CpuProfileOrDefault(unknown).settingsNumber, cpu_kind::kRX231) << unknown;
    }
    for (const char* unknown : {"", "RX999", "RX231 ", " RX630", "RX 63T", "231", "5", "RX23"})
        EXPECT_EQ(CpuProfileByName(QString::fromLatin1(unknown)), nullptr) << unknown;
    EXPECT_EQ(DefaultCpuProfile().settingsNumber, SerialTargetBlock{}.cpuKind);
}

TEST(CpuProfiles, NamesInEachUsersOrder) {
    EXPECT_EQ(CpuNames(), (QStringList{"RX231", "RX630", "RX63T"}));
    EXPECT_EQ(CpuNamesInDialogOrder(), (QStringList{"RX630", "RX63T", "RX231"}));
    EXPECT_EQ(CpuNameChoice(), QStringLiteral("RX231, RX630 or RX63T"));
}

TEST(CpuProfiles, ErasePlansPerRomMap) {
    const ErasePlan& byAddress = CpuProfileByNumber(cpu_kind::kRX231)->erase;
    for (const auto& [romSizeIndex, blocks, lowest] :
         {std::tuple{11, 120u, 0xFFFC0000u}, std::tuple{5, 8u, 0xFFFF8000u},
          std::tuple{18, 1016u, 0xFFE00000u}}) {
        const auto targets = EraseTargets(byAddress, TargetMapFor(cpu_kind::kRX231, romSizeIndex));
        ASSERT_EQ(targets.size(), blocks) << romSizeIndex;
        EXPECT_EQ(targets.front(), 0xFFFFB800u) << romSizeIndex;
        EXPECT_EQ(targets.back(), lowest) << romSizeIndex;
        for (size_t k = 1; k < targets.size(); ++k) ASSERT_EQ(targets[k - 1] - targets[k], 2048u);
    }
    EXPECT_EQ(byAddress.endMarker, 0xFFFFFFFFu);

    std::vector<uint32_t> fourTo29;
    for (uint32_t b = 4; b <= 29; ++b) fourTo29.push_back(b);
    for (int32_t kind : {cpu_kind::kRX630, cpu_kind::kRX63T}) {
        const ErasePlan& byNumber = CpuProfileByNumber(kind)->erase;
        // The same blocks whatever the ROM size.
        for (int32_t romSizeIndex : {5, 11, 13, 18})
            EXPECT_EQ(EraseTargets(byNumber, TargetMapFor(kind, romSizeIndex)), fourTo29) << kind;
        EXPECT_EQ(byNumber.endMarker, 0xFFu);
    }
}

}  // namespace
