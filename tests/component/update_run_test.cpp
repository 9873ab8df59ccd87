// The whole update against the simulated R/W, through the real serial stack: outcome, stage, advice, what
// reached the module and what its flash holds afterwards.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <functional>

#include "tests/support/sim_update_rig.h"

namespace {

// Compared as a whole log line, and shared by the three advice lists of the failure test: the
// second line of the connection advice and the first line of the other two. A change of this
// wording in the tool shows up in each of them.
const QString kPowerCycle = QStringLiteral("ソフトを終了し、R/Wの電源を入れ直してください。");

// Clears debug display both in the settings and in the controller's log. The tests that compare
// exact or neighbouring log lines call this before Update, because debug lines would otherwise sit
// between the ones they expect.
void QuietLog(SimUpdateRig& rig) {
    rig.settings.main.debugDisplay = false;
    rig.controller->Log().SetDebugDisplay(false);
}

// The reference run: the failure tests look for parts of the log and the UI state, while this one
// pins the complete log, the stage captions and the page count of a run without faults.
TEST(UpdateRun, AGoodUpdateWritesTheImageAndReadsBackTheNewVersion) {
    SimUpdateRig rig;
    QuietLog(rig);
    // The auto makes a copy, so this stays the flash as it was before the run, whatever the
    // simulator writes later.
    const auto topBefore = rig.sim->flash();
    const auto outcome = rig.Update();
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.stage, FailureStage::None);
    // The image is named by its CRC and by the SHA-256 of the bytes written (ROM start to the CRC end).
    const QString sha256 = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray(reinterpret_cast<const char*>(rig.image.data()), 0x3C000),
                                 QCryptographicHash::Sha256)
            .toHex());
    // The full list is compared, so an extra, missing or moved line fails as well. The CRC is
    // padded to four digits and upper-cased on its own (0xa3 gives 0x00A3); the SHA-256 stays in
    // the lower case that toHex gives.
    EXPECT_EQ(
        rig.log.lines,
        (QStringList{
            QString(),
            QStringLiteral("ＲＯＭデータ: CRC 0x%1  SHA-256 %2")
                .arg(QStringLiteral("%1").arg(rig.controller->ImageCrc(), 4, 16, QLatin1Char('0')).toUpper(),
                     sha256),
            QStringLiteral("書込設定   : OK"),
            QStringLiteral("ID照合     : OK"),
            QStringLiteral("イレース   : OK"),
            QStringLiteral("ライト     : OK"),
            QStringLiteral("ベリファイ : OK"),
            QStringLiteral("ROM Verision : V1.02.000"),
            QStringLiteral("アップデートが正常に終了しました。"),
            QString(),
        }));
    EXPECT_TRUE(rig.FlashBelowCrcEndEqualsImage());
    const auto flash = rig.sim->flash();
    // The last 16384 bytes are compared with the copy taken before the run, not with the image:
    // the update must leave them as they were. With the 0x3C000 bytes below them they make up the
    // 256 KB ROM (0x3C000 + 0x4000 = 0x40000).
    EXPECT_TRUE(std::equal(flash.end() - 16384, flash.end(), topBefore.end() - 16384))
        << "top 16 KB untouched";
    EXPECT_EQ(rig.sim->romVersion(), std::optional<std::string>("V1.02.000"));
    EXPECT_TRUE(rig.sim->stats().violations.empty());
    EXPECT_EQ(rig.ui.outcome, QStringLiteral("OK"));
    EXPECT_TRUE(rig.ui.updateCommandEnabled);
    EXPECT_TRUE(rig.ui.mainWindowEnabled);
    EXPECT_EQ(rig.ui.resultWindowsFinished, 1);
    // Captions are compared as a complete list, so a stage announced twice or out of order fails
    // too.
    EXPECT_EQ(rig.ui.stages, (QStringList{QStringLiteral("書き込み開始..."), QStringLiteral("書込設定中..."),
                                          QStringLiteral("ID照合中..."), QStringLiteral("イレース中..."),
                                          QStringLiteral("ライト中..."), QStringLiteral("ベリファイ中...")}));
    EXPECT_FALSE(rig.controller->PortIsOpen());
    // Blank pages never went over the wire; nothing above the CRC end either.
    size_t nonBlankPages = 0;
    // 0x3C000 / 256 gives 960 pages. any_of yields a bool that adds 0 or 1, so a page counts once
    // however many of its bytes differ from 0xFF.
    for (size_t page = 0; page < 0x3C000 / 256; ++page)
        nonBlankPages += std::any_of(rig.image.begin() + page * 256, rig.image.begin() + page * 256 + 256,
                                     [](uint8_t b) { return b != 0xFF; });
    EXPECT_EQ(rig.Count("Program256Bytes"), nonBlankPages);
    // Proves that the sample image has at least one blank page. Without one, the equality above
    // would hold even for a tool that sends all 960 pages.
    EXPECT_LT(nonBlankPages, 0x3C000u / 256);
}

// Follows the EEPROM restore through the log: the flash result, an empty line and the version must
// stand directly one after another.
TEST(UpdateRun, EepromRestoreKeepsTheSettings) {
    SimUpdateRig rig;
    QuietLog(rig);
    rig.settings.main.eepromRestore = true;
    const auto outcome = rig.Update();
    EXPECT_TRUE(outcome.ok);
    const QStringList& lines = rig.log.lines;
    const auto flash = lines.indexOf(QStringLiteral("FLASH DATA : OK"));
    // indexOf gives -1 for a missing line; the ASSERT ends the test there, before the result is
    // used as an index below.
    ASSERT_GE(flash, 0);
    EXPECT_EQ(lines[flash + 1], QString());
    EXPECT_EQ(lines[flash + 2], QStringLiteral("ROM Verision : V1.02.000"));
}

// One row of the failure test: the fault to set in the simulator and what the run must then report
// in its outcome, in the log and on the wire.
struct FailureCase {
    const char* name;
    // Runs on a default config before the rig is built from it, so the simulated module has the
    // fault from the start.
    std::function<void(vk6sim::SimConfig&)> configure;
    FailureStage stage;
    // Must equal the token of the failure kind exactly, and is also used to build the expected
    // debug line.
    const char* reason;          // the failure's token
    // Looked for inside the English text of the failure, so values that vary, such as a checksum
    // or status, are cut off at "0x".
    const char* detail;          // a part of its text
    // Other lines may stand between these, but the last entry must be the line directly before the
    // closing reason line. A new row therefore has to end with its advice.
    QStringList expectedLines;   // must appear, in this order
    // Matched as whole lines, not as parts of lines.
    QStringList forbiddenLines;  // must not appear
    // Optional: a row without a further check passes nullptr.
    std::function<void(const SimUpdateRig&)> check;
};

TEST(UpdateRun, FailuresEndInNgWithTheirStageAndAdvice) {
    // The connection advice. It goes with the rows whose stage is None and also with the missing
    // ROM version, although that one has a stage of its own.
    const QStringList stage0 = {QStringLiteral("R/Wの接続、設定を確認してください。"), kPowerCycle,
                                QStringLiteral("再度ソフトを起動し、もう一度書き込みを行ってください。")};
    // For a failure before anything is erased: an ordinary second run is enough, so re-write mode
    // is not mentioned.
    const QStringList beforeErase = {
        kPowerCycle, QStringLiteral("再度ソフトを起動し、もう一度書き込みを行ってください。")};
    // From the erase on the module is left in its boot program: only a re-write finds it.
    const QStringList afterErase = {
        kPowerCycle, QStringLiteral("再度ソフトを起動し、［再書込み設定...］の「再書き込みを行う」に"
                                    "チェックを入れてもう一度書き込みを行ってください。")};
    // The rows follow the order of the run, and most forbid a result line of the step that failed
    // or of the next one, to show where the run stopped. In the erase row the refusal is set for
    // block 3 and logged as 0x00000002.
    const std::vector<FailureCase> cases = {
        {"program mode refused",
         [](auto& c) { c.faults.rejectProgramCode = true; },
         FailureStage::None,
         "refused",
         "program-mode code was refused",
         QStringList{QStringLiteral("NG: SetProgMode")} + stage0,
         {QStringLiteral("書込設定   : NG")},
         [](const SimUpdateRig& r) { EXPECT_EQ(r.Count("BitRateMatch"), 0u); }},
        {"bit-rate matching refused",
         [](auto& c) { c.faults.refuseBitRateMatch = true; },
         FailureStage::None,
         "timeout",
         "no answer to bit-rate matching",
         QStringList{QStringLiteral("書込設定   : NG")} + stage0,
         {QStringLiteral("ID照合     : NG")},
         [](const SimUpdateRig& r) { EXPECT_EQ(r.Count("DeviceSelection"), 0u); }},
        {"wrong ID code",
         [](auto& c) { c.idCode = vk6sim::ParseIdCode("WRONGWRONGWRONG!"); },
         FailureStage::IdCheck,
         "error-response",
         "ID code check (0x60) answered error 0x",
         QStringList{QStringLiteral("ID照合     : NG")} + beforeErase,
         {QStringLiteral("イレース   : NG")},
         [](const SimUpdateRig& r) { EXPECT_EQ(r.Count("IdCodeCheck"), 2u); }},
        {"erase refused at block 3",
         [](auto& c) { c.faults.nakErase = 3; },
         FailureStage::Erase,
         "error-response",
         "block erasure by address (0x59) answered error 0x51",
         QStringList{QStringLiteral("2Erase 失敗 : 0x00000002"), QStringLiteral("イレース   : NG")} +
             afterErase,
         {QStringLiteral("ライト     : NG")},
         [](const SimUpdateRig& r) {
             // A refused block still gets the closing EraseEnd, and no page is sent after it.
             EXPECT_EQ(r.Count("EraseEnd"), 1u);
             EXPECT_EQ(r.Count("Program256Bytes"), 0u);
         }},
        {"page 5 refused",
         [](auto& c) { c.faults.nakPage = 5; },
         FailureStage::Write,
         "error-response",
         "program 256 bytes (0x50) answered error 0x53",
         QStringList{QStringLiteral("Write 失敗"), QStringLiteral("ライト     : NG")} + afterErase,
         {},
         [](const SimUpdateRig& r) {
             // Unlike the refused erase, a refused page is not followed by the frame that closes
             // the sequence, nor by a checksum request.
             EXPECT_EQ(r.Count("ProgramEnd"), 0u);
             EXPECT_EQ(r.Count("Checksum"), 0u);
         }},
        // Every page reads back as written and the CRC asked again is still wrong.
        {"a CRC that never matches",
         [](auto& c) { c.faults.wrongCrc = true; },
         FailureStage::Verify,
         "crc-mismatch",
         "the module's checksum is 0x",
         QStringList{QStringLiteral("ライト     : OK")} + afterErase,
         {QStringLiteral("ベリファイ : OK"), QStringLiteral("ベリファイ : NG")},
         [](const SimUpdateRig& r) { EXPECT_EQ(r.Count("Restart"), 0u); }},
        // Its own stage, with the window's connection advice all the same.
        {"no ROM version after the restart",
         [](auto& c) { c.faults.noRomVersion = true; },
         FailureStage::RomVersion,
         "timeout",
         "ROM version information within 1000 ms",
         QStringList{QStringLiteral("ベリファイ : OK"), QStringLiteral("NG : Get ROM Version")} + stage0,
         {QStringLiteral("ROM Verision : V1.02.000")},
         [](const SimUpdateRig& r) { EXPECT_TRUE(r.FlashBelowCrcEndEqualsImage()); }},
        {"EEPROM initialise refused",
         [](auto& c) { c.faults.refuseEepromInit = true; },
         FailureStage::None,
         "refused",
         "answered status 0x",
         QStringList{QStringLiteral("FLASH DATA : NG"), QString(),
                     QStringLiteral("ROM Verision : V1.02.000")} +
             stage0,
         {},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vk6sim::SimConfig config;
        c.configure(config);
        SimUpdateRig rig(config);  // debug display on: the unforced step lines show too
        // Comparing with a std::string compares the text; two const char pointers would compare
        // addresses. The restore is switched on for this row alone, since its fault lies in the
        // EEPROM step.
        rig.settings.main.eepromRestore = c.name == std::string("EEPROM initialise refused");
        const auto outcome = rig.Update();
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.stage, c.stage);
        EXPECT_EQ(rig.ui.outcome, QStringLiteral("NG"));
        EXPECT_FALSE(rig.ui.updateCommandEnabled);
        EXPECT_TRUE(rig.ui.mainWindowEnabled);
        // The search for each line starts just behind the previous hit: after a hit at index 4 the
        // next search begins at 5, so a line listed twice must appear twice. After a miss the
        // position stays, and the remaining lines are still checked.
        qsizetype at = 0;
        for (const QString& line : c.expectedLines) {
            const qsizetype found = rig.log.lines.indexOf(line, at);
            EXPECT_GE(found, 0) << "missing or out of order: " << line.toStdString();
            if (found >= 0) at = found + 1;
        }
        // The advice, then one line with the reason; the debug line names its token.
        EXPECT_EQ(QLatin1String(LinkFailureToken(outcome.failure.kind)), QLatin1String(c.reason));
        EXPECT_TRUE(outcome.failure.detail.English().contains(QString::fromUtf8(c.detail)))
            << outcome.failure.detail.English().toStdString();
        // Guards the index size() - 2 below, which needs at least two lines.
        ASSERT_GE(rig.log.lines.size(), 2);
        EXPECT_EQ(rig.log.lines.last(), FailureReasonLine(outcome.failure));
        EXPECT_EQ(rig.log.lines[rig.log.lines.size() - 2], c.expectedLines.last()) << "then the advice";
        // This line comes with debug display, so QuietLog must not be called in this test.
        EXPECT_TRUE(
            rig.log.lines.contains(QStringLiteral("Failure: %1: %2")
                                       .arg(QLatin1String(c.reason), outcome.failure.detail.English())));
        for (const QString& line : c.forbiddenLines)
            EXPECT_FALSE(rig.log.lines.contains(line)) << line.toStdString();
        // Calling an empty std::function would throw std::bad_function_call.
        if (c.check) c.check(rig);
    }
}

// The number of ID checks shows the order in which the codes are tried: a chip with the primary
// code opens at the first, one with the alternate code at the second. The "wrong ID code" row
// above also counts two, so no third try follows.
TEST(UpdateRun, IdProtectedChipUnlocksWithEitherCode) {
    const struct {
        vk6sim::IdCode code;
        size_t checks;
    } cases[] = {
        {DefaultKeySettings().primaryIdCode, 1},
        {DefaultKeySettings().alternateIdCode, 2},
    };
    for (const auto& c : cases) {
        vk6sim::SimConfig config;
        config.idCode = c.code;
        SimUpdateRig rig(config);
        EXPECT_TRUE(rig.Update().ok);
        EXPECT_EQ(rig.Count("IdCodeCheck"), c.checks);
        EXPECT_TRUE(rig.FlashBelowCrcEndEqualsImage());
    }
}

TEST(UpdateRun, RefusesAnImageItCannotWriteBeforeSendingAByte) {
    const struct {
        const char* name;
        // Applied to the controller after the rig has set up a good image, so each row differs
        // from a working run in one point.
        std::function<void(TFlashWrRXCont&)> spoil;
        ImageRefusal refusal;
        const char* line;  // the forced line contains this
    } cases[] = {
        {"no image", [](TFlashWrRXCont& c) { c.ImageReset(); }, ImageRefusal::NoImage,
         "ＲＯＭデータがありません。読み込んでから再実行してください"},
        {"512K chosen after the 256 KB image was loaded", [](TFlashWrRXCont& c) { c.SetTargetMap(5, 14); },
         ImageRefusal::WrongRange,
         "ＲＯＭデータの範囲(FFFC0000-FFFFFFFF)とＲＯＭサイズの設定(FFF80000-FFFFFFFF)が一致しません"},
        {"128K chosen after the 256 KB image was loaded", [](TFlashWrRXCont& c) { c.SetTargetMap(5, 9); },
         ImageRefusal::WrongRange, "一致しません"},
        {"nothing below the protected top",
         [](TFlashWrRXCont& c) {
             // Blanks the image except its last 16 KB, which are not written. The image still
             // holds data, but none in FFFC0000-FFFFBFFF, so there is nothing to send and the run
             // must be refused.
             std::fill(c.Image().MutableBytes().begin(), c.Image().MutableBytes().end() - 16384, 0xFF);
         },
         ImageRefusal::Blank, "ＲＯＭデータに書き込むデータがありません(FFFC0000-FFFFBFFFが全てFFh)"},
    };
    for (const auto& c : cases) {
        SimUpdateRig rig;
        // A copy for the comparison at the end: a refused run must leave the flash byte for byte
        // as it was.
        const std::vector<uint8_t> flash = rig.sim->flash();
        c.spoil(*rig.controller);
        const UpdateOutcome outcome = rig.Update();
        // ran tells a refusal from a failure: here the run never started, so no result window
        // opens and the refusal carries the reason.
        EXPECT_FALSE(outcome.ran) << c.name;
        EXPECT_EQ(outcome.refusal, c.refusal) << c.name;
        EXPECT_TRUE(rig.log.lines.last().contains(QString::fromUtf8(c.line))) << c.name;
        EXPECT_EQ(rig.ui.resultWindowsOpened, 0) << c.name;
        EXPECT_TRUE(rig.sim->frameLog().empty()) << c.name << ": a byte was sent";
        EXPECT_EQ(rig.sim->flash(), flash) << c.name;
    }
}

// Settings however they came (the dialog, a command line, a record kept elsewhere) are checked like the
// image: a value the boot frame cannot carry stops the run before the port opens.
TEST(UpdateRun, RefusesSettingsTheBootFrameCannotCarryBeforeThePortOpens) {
    // The limits come from 16-bit fields that hold hundredths of a MHz and hundreds of bit/s.
    // 1234.5 MHz would need 123450 and 6553600 bit/s would need 65536, both above 65535; 6553599
    // bit/s still fits as 65535.
    const struct {
        const char* name;
        std::function<void(SerialTargetBlock&)> spoil;
        FrameValue value;
        const char* line;
    } cases[] = {
        {"frequency above 655.35 MHz", [](SerialTargetBlock& b) { b.inputFrequencyMHz = 1234.5f; },
         FrameValue::InputFrequency, "入力周波数 1234.5MHz は範囲外です（0.00～655.35MHz）"},
        {"bit rate above the field", [](SerialTargetBlock& b) { b.newBitRate = 6553600; },
         FrameValue::NewBitRate, "通信スピード 6553600bps は範囲外です（100～6553599bps）"},
        {"ratio 0", [](SerialTargetBlock& b) { b.ratio2 = 0; }, FrameValue::Ratio2,
         "逓倍比２ 0 は範囲外です（1～255）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimUpdateRig rig;
        // Starts from the controller's own block and spoils a single value, so the refusal can
        // come from that value alone. The block must be copied back before Update for the change
        // to count.
        SerialTargetBlock block = rig.controller->Block();
        c.spoil(block);
        rig.controller->CopyBlock(block);
        const UpdateOutcome outcome = rig.Update();
        EXPECT_FALSE(outcome.ran);
        // ASSERT rather than EXPECT, because the next line dereferences the optional.
        ASSERT_TRUE(outcome.settingsRefusal.has_value());
        EXPECT_EQ(outcome.settingsRefusal->value, c.value);
        EXPECT_EQ(rig.log.lines.last(), QString::fromUtf8(c.line));
        EXPECT_EQ(rig.ui.resultWindowsOpened, 0);
        EXPECT_FALSE(rig.controller->PortIsOpen());
        EXPECT_TRUE(rig.sim->frameLog().empty()) << "a byte was sent";
    }
}

// Two runs on one rig: the first is cut off while writing, the second must bring the module back
// with the image the controller still holds.
TEST(UpdateRun, APowerCutMidWriteIsRecoveredInReWriteMode) {
    vk6sim::SimConfig config;
    config.faults.powerCutAfterPage = 40;
    SimUpdateRig rig(config);
    const auto first = rig.Update();
    EXPECT_FALSE(first.ok);
    EXPECT_EQ(first.stage, FailureStage::Write);

    // Power back on: the firmware is broken, the module sits in its boot program and the reader
    // protocol gets no answer.
    rig.RestartSimulator(vk6sim::SimConfig{});
    // Confirms the starting point of the recovery. The restart used a default config without the
    // power-cut fault, so the second run can get past page 40.
    EXPECT_EQ(rig.sim->mode(), vk6sim::Mode::BootProgram);
    rig.controller->Link().Port().SetBaudRate(19200);
    // The port has to be open for the next check to mean anything: a version query on a closed
    // port would prove nothing about the module.
    ASSERT_EQ(rig.controller->OpenPort(kSimCom), 1);
    EXPECT_EQ(rig.controller->GetRomVersion(false), 0);

    // Re-write mode: the program-mode command times out (counted as success) and the update goes on.
    rig.controller->SetReWriteMode(true);
    const auto second = rig.Update();
    EXPECT_TRUE(second.ok);
    EXPECT_TRUE(rig.FlashBelowCrcEndEqualsImage());
    EXPECT_EQ(rig.sim->romVersion(), std::optional<std::string>("V1.02.000"));
    EXPECT_FALSE(rig.ui.updateCommandEnabled) << "re-write mode disables the command after success";
}

// There is no time limit of its own here: that Update returns at all is the proof that the lost
// port does not block the run.
TEST(UpdateRun, APortLostMidRunEndsInNgWithoutHanging) {
    SimUpdateRig rig;
    size_t pages = 0;
    // The device goes away as the 20th page arrives: the pty master closes, the page is never acknowledged.
    rig.sim->setFrameHook(
        [&](const vk6sim::FrameRecord& frame) { return frame.name == "Program256Bytes" && ++pages == 20; });
    // The hook counts page frames only, since the name is tested before the increment, and returns
    // true once, at the 20th. The loss therefore falls in the middle of writing, which is why the
    // stage below is Write.
    const auto outcome = rig.Update();
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.stage, FailureStage::Write);
    EXPECT_EQ(rig.ui.outcome, QStringLiteral("NG"));
    // The port must be closed on the tool's side too, even though the device vanished under it.
    EXPECT_FALSE(rig.controller->PortIsOpen());
}

}  // namespace
