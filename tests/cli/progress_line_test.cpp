// The progress line as text: what it shows in each state and that it always fits the terminal.
#include <gtest/gtest.h>

#include "cli/progress_bar.h"

namespace {

// Fills progress snapshots by hand and checks the text rendered from them. Each builder sets just
// the fields its state has and leaves the others at their defaults. The parameterized test looks
// for wanted and unwanted fragments at a roomy 200 columns, so nothing is missing merely for lack
// of room; the last two tests then narrow the terminal and mix modules in different states.
ProgressSnapshot Writing(int percent, int page) {
    ProgressSnapshot s;
    s.port = QStringLiteral("COM7");
    s.step = QStringLiteral("ライト");
    s.percent = percent;
    s.page = page;
    s.pages = 960;
    // 11520 / 1024 is 11.25, shown as 11.3 KB/s; the 75 seconds below show as 1:15.
    s.bytesPerSecond = 11520;
    s.secondsLeft = 75;
    return s;
}

struct LineCase {
    // GoogleTest finds this through argument-dependent lookup and prints the case's name instead
    // of the struct's raw bytes.
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    ProgressSnapshot snapshot;
    bool withPort;
    QStringList shown;
    QStringList notShown;
};

class ProgressLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ProgressLine, ShowsWhatTheStateHas) {
    const LineCase& c = GetParam();
    const QString line = RenderProgressLine(c.snapshot, c.withPort, 200);
    for (const QString& part : c.shown)
        EXPECT_TRUE(line.contains(part)) << line.toStdString() << " / " << part.toStdString();
    for (const QString& part : c.notShown)
        EXPECT_FALSE(line.contains(part)) << line.toStdString() << " / " << part.toStdString();
    for (const QChar ch : line) EXPECT_GE(ch.unicode(), 0x20) << "no control characters";
}

ProgressSnapshot Erasing() {
    ProgressSnapshot s;
    s.step = QStringLiteral("イレース");
    // Pages and rate stay unset, so the erase case expects neither "page" nor "/s".
    s.percent = 40;
    s.secondsLeft = 3;
    return s;
}

ProgressSnapshot Scanning() {
    ProgressSnapshot s;
    s.port = QStringLiteral("COM5");
    s.status = QStringLiteral("Check PORT:5 19.2kbps");
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    States, ProgressLine,
    ::testing::Values(LineCase{"Write",
                               Writing(45, 432),
                               false,
                               {"ライト", " 45%", "page 432/960", "11.3 KB/s", "1:15 left", "[##########"},
                               {"COM7"}},
                      LineCase{"WriteOfOneOfSeveral", Writing(45, 432), true, {"COM7 ライト"}, {}},
                      LineCase{"Erase", Erasing(), false, {"イレース", " 40%", "0:03 left"}, {"page", "/s"}},
                      LineCase{"Scan", Scanning(), true, {"COM5 Check PORT:5 19.2kbps"}, {"%", "["}}),
    [](const auto& info) { return info.param.name; });

TEST(ProgressLineWidth, NeverPassesTheTerminalsWidth) {
    for (const int columns : {10, 20, 37, 60, 79}) {
        const QString line = RenderProgressLine(Writing(99, 959), true, columns);
        // Measured with DisplayWidth, not the string's length: full-width characters such as those
        // in ライト take two terminal columns each.
        EXPECT_LE(DisplayWidth(line), columns) << columns;
    }
}

TEST(ProgressLines, FinishedModulesAndIdleOnesAreLeftOut) {
    ProgressSnapshot finished = Writing(100, 960);
    finished.done = true;
    ProgressSnapshot idle;
    const QStringList lines = RenderProgressLines({Writing(10, 96), finished, idle, Scanning()}, true, 200);
    // Asserted because the lines are indexed next; the two left keep the order of their snapshots.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("COM7")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("COM5")));
}

}  // namespace
