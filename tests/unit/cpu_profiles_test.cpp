// The CPU profile table: lookups by settings number and by name, and the name lists every user sees.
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
        // Names are matched without regard to letter case, so both spellings must find the same
        // profile.
        for (const QString& typed :
             {QString::fromLatin1(row.name), QString::fromLatin1(row.name).toLower()}) {
            const CpuProfile* byName = CpuProfileByName(typed);
            ASSERT_NE(byName, nullptr) << typed.toStdString();
            EXPECT_EQ(byName->settingsNumber, row.number) << typed.toStdString();
        }
    }
    // 4 and 8 lie just outside the known numbers, and 231 is part of a name, not a settings
    // number. The plain lookup returns null for these, while the other one falls back to the
    // RX231.
    for (int32_t unknown : {-1, 0, 4, 8, 231}) {
        EXPECT_EQ(CpuProfileByNumber(unknown), nullptr) << unknown;
        EXPECT_EQ(CpuProfileOrDefault(unknown).settingsNumber, cpu_kind::kRX231) << unknown;
    }
    // Apart from letter case the match is exact: blanks aren't trimmed, and a prefix, bare digits
    // or a settings number is no name.
    for (const char* unknown : {"", "RX999", "RX231 ", " RX630", "RX 63T", "231", "5", "RX23"})
        EXPECT_EQ(CpuProfileByName(QString::fromLatin1(unknown)), nullptr) << unknown;
    // The fallback profile and the default of a new settings block must agree, or the two would
    // choose different CPUs.
    EXPECT_EQ(DefaultCpuProfile().settingsNumber, SerialTargetBlock{}.cpuKind);
}

TEST(CpuProfiles, NamesInEachUsersOrder) {
    EXPECT_EQ(CpuNames(), (QStringList{"RX231", "RX630", "RX63T"}));
    // The dialog has its own order, so a position in one list must not be used as an index into
    // the other.
    EXPECT_EQ(CpuNamesInDialogOrder(), (QStringList{"RX630", "RX63T", "RX231"}));
    EXPECT_EQ(CpuNameChoice(), QStringLiteral("RX231, RX630 or RX63T"));
}

}  // namespace
