// What stands behind the 16-bit CRC, against the simulated R/W over the real serial stack: the 32-bit
// user-area sum (its top part measured after the erase), the read-back of every written page, and the ROM
// version the restarted module reports.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/sim_update_rig.h"

namespace {

// Runs complete updates on a simulated module, each with at most one injected fault, and checks
// which safeguard notices it. The faults climb in subtlety: a change the CRC misses is caught by
// the sum, and one that both miss is caught by the read-back alone, which has to be switched on in
// the settings before Update is called. Frame names logged by the simulator give the order and
// number of the steps, and the outcome gives stage, failure kind and module state.
size_t DataPages(const std::vector<uint8_t>& image) {
    size_t pages = 0;
    // 0x3C000 bytes are 960 pages of 256, ending where the top 16 KB of the 256 KB ROM begin. A
    // page of nothing but FFh equals erased flash, so it is not counted.
    for (size_t at = 0; at < 0x3C000; at += 256)
        pages += std::any_of(image.begin() + static_cast<std::ptrdiff_t>(at),
                             image.begin() + static_cast<std::ptrdiff_t>(at + 256),
                             [](uint8_t b) { return b != 0xFF; });
    return pages;
}

// The search begins at `from`, but the index returned counts from the start of the log, so results
// of different searches compare directly. A frame that is absent gives -1.
std::ptrdiff_t Position(const std::vector<std::string>& frames, const std::string& name, size_t from = 0) {
    const auto at = std::find(frames.begin() + static_cast<std::ptrdiff_t>(from), frames.end(), name);
    return at == frames.end() ? -1 : at - frames.begin();
}

TEST(UpdateChecks, TheTopSumIsTakenAfterTheEraseAndTheSumComparedAfterTheCrc) {
    SimUpdateRig rig;
    const UpdateOutcome outcome = rig.Update();
    ASSERT_TRUE(outcome.ok) << rig.log.lines.join(QLatin1Char('\n')).toStdString();
    const std::vector<std::string> frames = rig.FrameNames();
    const auto eraseEnd = Position(frames, "EraseEnd");
    const auto firstPage = Position(frames, "Program256Bytes");
    const auto checksum = Position(frames, "Checksum");
    // Stops here when the frame is absent: eraseEnd is the start offset of the next searches, and
    // -1 cast to size_t would lie far outside the log.
    ASSERT_GE(eraseEnd, 0);
    // Between the erase and the first page: the area proved blank, then the sum of the top.
    const auto blank = Position(frames, "UserAreaBlankCheck", static_cast<size_t>(eraseEnd));
    const auto topSum = Position(frames, "UserAreaSumCheck", static_cast<size_t>(eraseEnd));
    EXPECT_GT(blank, eraseEnd);
    EXPECT_GT(topSum, blank);
    EXPECT_LT(topSum, firstPage);
    // And after the CRC, the sum of the whole user area.
    EXPECT_GT(Position(frames, "UserAreaSumCheck", static_cast<size_t>(checksum)), checksum);
    // One for the top after the erase, one for the whole area after the CRC.
    EXPECT_EQ(rig.Count("UserAreaSumCheck"), 2u);
    EXPECT_EQ(rig.Count("MemoryRead"), 0u) << "no read-back unless asked for";
}

TEST(UpdateChecks, ABlankCheckThatCountsTheTopLeavesTheCrcToDecide) {
    vk6sim::SimConfig config;
    // With this fault the erased area cannot be proved blank, so the top's sum has nothing to rest
    // on. The run goes on without the sum and still ends OK on the CRC.
    config.faults.blankCheckTop = true;
    SimUpdateRig rig(config);
    const UpdateOutcome outcome = rig.Update();
    EXPECT_TRUE(outcome.ok) << rig.log.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rig.FlashBelowCrcEndEqualsImage());
    EXPECT_EQ(rig.Count("UserAreaSumCheck"), 0u) << "no base for the sum, so none is asked";
    EXPECT_TRUE(rig.log.lines.contains(
        QStringLiteral("消去後に空き状態を確認できなかったため、ユーザ領域のサムは照合しません")));
}

// The verify's retry says what it mends: the failure that started it is in its line.
QStringList VerifyRetryLines(const SimUpdateRig& rig) {
    return rig.log.lines.filter(QStringLiteral("再試行 (verify-mismatch)"));
}

TEST(UpdateChecks, ACrcBlindPageIsCaughtByTheSumAndWrittenAgain) {
    vk6sim::SimConfig config;
    config.faults.crcBlindPage = 7;
    SimUpdateRig rig(config);
    const UpdateOutcome outcome = rig.Update();
    ASSERT_TRUE(outcome.ok) << rig.log.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rig.FlashBelowCrcEndEqualsImage());
    EXPECT_EQ(outcome.retries.Of(RetryCause::VerifyMismatch), 1);
    ASSERT_EQ(VerifyRetryLines(rig).size(), 1);
    EXPECT_TRUE(VerifyRetryLines(rig)[0].contains(QStringLiteral("ユーザ領域サム"))) << "the sum caught it";
    // The CRC matched both times; the sum after the erase, at the verify and once more after the repair.
    EXPECT_EQ(rig.Count("Checksum"), 2u);
    EXPECT_EQ(rig.Count("UserAreaSumCheck"), 3u);
    EXPECT_EQ(rig.Count("MemoryRead"), DataPages(rig.image)) << "every page with data read back once";
}

TEST(UpdateChecks, ReadBackComparesEveryWrittenPage) {
    SimUpdateRig rig;
    rig.settings.main.verifyReadback = true;
    const UpdateOutcome outcome = rig.Update();
    ASSERT_TRUE(outcome.ok) << rig.log.lines.join(QLatin1Char('\n')).toStdString();
    // One read for each page that holds data; the blank ones are not read back.
    EXPECT_EQ(rig.Count("MemoryRead"), DataPages(rig.image));
    EXPECT_TRUE(rig.FlashBelowCrcEndEqualsImage());
}

TEST(UpdateChecks, OnlyAReadBackCatchesAChangeTheCrcAndTheSumBothMiss) {
    vk6sim::SimConfig config;
    config.faults.sumBlindPage = 7;
    {
        SimUpdateRig rig(config);
        const UpdateOutcome outcome = rig.Update();
        ASSERT_NE(rig.sim->reportJson().find("sum-blind-page"), std::string::npos);
        EXPECT_FALSE(rig.FlashBelowCrcEndEqualsImage());
        EXPECT_TRUE(outcome.ok) << "the reason --verify readback exists";
    }
    // With it the page that differs is found, and written again in the same boot session.
    SimUpdateRig rig(config);
    rig.settings.main.verifyReadback = true;
    const UpdateOutcome outcome = rig.Update();
    ASSERT_TRUE(outcome.ok) << rig.log.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rig.FlashBelowCrcEndEqualsImage());
    EXPECT_EQ(outcome.retries.Of(RetryCause::VerifyMismatch), 1);
    ASSERT_EQ(VerifyRetryLines(rig).size(), 1);
    EXPECT_TRUE(VerifyRetryLines(rig)[0].contains(QStringLiteral("のページの読み出しが")))
        << VerifyRetryLines(rig)[0].toStdString();
}

TEST(UpdateChecks, AnotherVersionThanTheImageHoldsIsNg) {
    vk6sim::SimConfig config;
    // The flash is written correctly and only the reported version differs from the image's
    // V1.02.000. That is why the stage is RomVersion and the module state is still Updated,
    // although the run is not OK.
    config.faults.reportedVersion = "V9.99.999";
    SimUpdateRig rig(config);
    const UpdateOutcome outcome = rig.Update();
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.stage, FailureStage::RomVersion);
    EXPECT_EQ(outcome.failure.kind, LinkFailureKind::VersionMismatch);
    EXPECT_TRUE(outcome.failure.detail.English().contains(QStringLiteral("V9.99.999")))
        << outcome.failure.detail.English().toStdString();
    // The message has to name both versions, the reported one and the one the image holds.
    EXPECT_TRUE(outcome.failure.detail.English().contains(QStringLiteral("V1.02.000")))
        << outcome.failure.detail.English().toStdString();
    EXPECT_EQ(outcome.moduleState, ModuleState::Updated);
}

}  // namespace
