// --cpu: the manual page and the refusal name exactly the CPU kinds the writer knows, and every kind's
// name selects its settings number.
#include <gtest/gtest.h>

#include "cli/help_text.h"
#include "cli/options.h"
#include "writer/cpu_profiles.h"

namespace {

QString Name(const CpuProfile& cpu) {
    return QString::fromLatin1(cpu.name.data(), static_cast<qsizetype>(cpu.name.size()));
}

TEST(CliCpuChoice, TheManualPageNamesEveryKindWithTheDefaultFirst) {
    const QStringList lines = HelpText(Command::Update).split(QLatin1Char('\n'));
    const QStringList cpuLines = lines.filter(QStringLiteral("--cpu KIND"));
    ASSERT_EQ(cpuLines.size(), 1);
    EXPECT_EQ(cpuLines.front(), QStringLiteral("    --cpu KIND       RX231 (default), RX630 or RX63T"));

    // The same names as the table, in its order, the default marked.
    QString choice = cpuLines.front().section(QStringLiteral("KIND"), 1).trimmed();
    EXPECT_TRUE(choice.contains(Name(DefaultCpuProfile()) + QStringLiteral(" (default)")));
    choice.remove(QStringLiteral(" (default)"));
    EXPECT_EQ(choice, CpuNameChoice());

    // The ratio option names the kinds whose ratios are fixed, with the ratios they get.
    const QString ratios = lines.filter(QStringLiteral("clock multiplication ratios")).join(QString());
    for (const CpuProfile& cpu : CpuProfiles()) {
        const QString mention = QStringLiteral("the %1 uses ").arg(Name(cpu));
        if (cpu.clock.fixedRatios)
            EXPECT_TRUE(ratios.contains(mention + QStringLiteral("%1 and %2")
                                                      .arg(cpu.clock.fixedRatios->ratio1)
                                                      .arg(cpu.clock.fixedRatios->ratio2)))
                << ratios.toStdString();
        else
            EXPECT_FALSE(ratios.contains(mention)) << ratios.toStdString();
    }
}

TEST(CliCpuChoice, EachNameSelectsItsKindAndOthersAreRefusedWithTheList) {
    for (const CpuProfile& cpu : CpuProfiles()) {
        const QString name = Name(cpu);
        for (const QString& typed : {name, name.toLower()}) {
            const ParseResult parsed =
                ParseCommandLine({QStringLiteral("update"), QStringLiteral("--cpu"), typed});
            ASSERT_TRUE(parsed.options) << parsed.error.toStdString();
            EXPECT_EQ(parsed.options->cpuKind, cpu.settingsNumber);
            EXPECT_EQ(SettingsFrom(*parsed.options).block.cpuKind, cpu.settingsNumber);
        }
    }
    const ParseResult refused =
        ParseCommandLine({QStringLiteral("update"), QStringLiteral("--cpu"), QStringLiteral("RX999")});
    EXPECT_FALSE(refused.options);
    EXPECT_EQ(refused.error, QStringLiteral("--cpu: 'RX999' is not RX231, RX630 or RX63T"));
}

}  // namespace
