// The update's own steps: boot preparation, ID unlock, erase, program, verify and restart.
#include <cmath>

#include "writer/boot/bit_rate_choice.h"
#include "writer/boot/boot_command_table.h"
#include "writer/boot/boot_frame.h"
#include "writer/boot/frame_values.h"
#include "writer/erase_plan.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/hex_dump.h"
#include "writer/image/crc16.h"
#include "writer/retry_note.h"
#include "writer/timeouts.h"

namespace {

constexpr uint32_t kProtectedTop = 16384;

// "#,##0.00": thousands separators, two decimals.
QString GroupedTwoDecimals(double value) {
    const qlonglong hundredths = std::llround(std::fabs(value) * 100.0);
    QString whole = QString::number(hundredths / 100);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
    return (value < 0 ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') +
           QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace

int TFlashWrRXCont::PrepareBoot(const std::vector<int32_t>& bitRates) {
    bootBitRate_ = 0;
    fixedRateToUse_ = 0;
    rateNotCarried_ = false;
    const std::vector<int32_t> rates = BitRatesToPrepare(block_, bitRates);
    const bool choosing = !bitRates.empty();
    // Settings the frame cannot carry are refused before the first byte, never cut down to fit.
    if (const std::optional<FrameValueProblem> problem = FirstUnfitBitRate(block_, rates)) {
        AddLog(FrameValueLogLine(*problem), true);
        AddLog(tr("NG: 新ビットレート選択"), true);
        return 0;
    }
    int ok = BitRateMatch();
    if (!ok) AddLog(tr("NG: ビットレート合わせ込み"), false);
    if (ok) {
        ok = boot_.DeviceSelection(map_.deviceCode);
        if (!ok) AddLog(tr("NG: デバイス選択"), false);
    }
    const BootClock& bootClock = Cpu().clock;
    if (ok && bootClock.selectsClockMode) {
        size_t total = 0;
        ok = boot_.AskInquiry(boot::cmd::kClockModeInquiry, &total, boot_.ReplyBuffer());
        if (ok) {
            ok = boot_.ClockModeSelection(boot_.ReplyBuffer()[2]);  // the first clock mode the chip lists
            if (!ok) AddLog(tr("NG: クロックモード選択"), false);
        }
    }
    if (!ok) return 0;

    if (bootClock.fixedRatios) {
        // The ratio lines below show what was sent.
        block_.ratio1 = bootClock.fixedRatios->ratio1;
        block_.ratio2 = bootClock.fixedRatios->ratio2;
    }
    for (size_t k = 0; k < rates.size(); ++k) {
        const NewBitRateArguments arguments = *CheckBitRate(block_, rates[k]).arguments;
        const uint16_t rate100 = arguments.rate100;
        const uint16_t frequency100 = bootClock.sendsInputFrequency ? arguments.frequency100 : 0;
        const BitRateChange change = boot_.ChangeBitRate(rate100, frequency100, block_.ratio1, block_.ratio2);
        AddLog(QStringLiteral("SPEED :%1").arg(uint32_t{rate100} * 100), false);
        AddLog(
            QStringLiteral("FREQ :") + GroupedTwoDecimals(block_.inputFrequencyMHz) + QStringLiteral("MHz"),
            false);
        AddLog(tr("逓倍比１ :%1").arg(block_.ratio1), false);
        AddLog(tr("逓倍比２ :%1").arg(block_.ratio2), false);
        if (change == BitRateChange::Confirmed) {
            bootBitRate_ = rates[k];
            if (choosing) AddLog(tr("ビットレート: %1 bit/s").arg(rates[k]), true);
            return 1;
        }
        if (!choosing) break;
        if (change == BitRateChange::Refused && k + 1 < rates.size()) {
            // Still at the old speed, the boot program takes the next rate.
            AddLog(tr("ビットレート %1 bit/s は受け付けられませんでした。次の %2 bit/s を試します。")
                       .arg(rates[k])
                       .arg(rates[k + 1]),
                   true);
            ClearFailure();
            continue;
        }
        if (change == BitRateChange::Unconfirmed) NoteRateNotCarried(rates, rates[k]);
        break;
    }
    AddLog(tr("NG: 新ビットレート選択"), true);
    return 0;
}

std::optional<int32_t> TFlashWrRXCont::NoteRateToFix(const std::vector<int32_t>& rates, int32_t rate) {
    const std::optional<int32_t> slower = SlowerRateToName(rates, rate);
    rateNotCarried_ = true;
    fixedRateToUse_ = slower.value_or(0);
    return slower;
}

void TFlashWrRXCont::NoteRateNotCarried(const std::vector<int32_t>& rates, int32_t rate) {
    // The module now listens at `rate` only: nothing but a power cycle brings it back to another.
    const std::optional<int32_t> slower = NoteRateToFix(rates, rate);
    const DetailText reason = link_.LastFailure().detail;
    if (slower) {
        AddLog(tr("R/Wは %1 bit/s を受け付けましたが、その速度で応答しません。R/Wの電源を入れ直し、"
                  "ビットレートを %2 bit/s に固定して書き込んでください。")
                   .arg(rate)
                   .arg(*slower),
               true);
        link_.NoteFailure(
            link_.LastFailure().kind,
            DetailText(
                QT_TRANSLATE_NOOP("LinkFailure",
                                  "R/Wは %1 bit/s を受け付けましたが、回線がその速度を通しません (%2)。"
                                  "電源の入れ直しでしか戻りません: R/Wの電源を入れ直し、%3 bit/s "
                                  "に固定して書き込んでください"))
                .Arg(rate)
                .Arg(reason)
                .Arg(*slower));
    } else {
        AddLog(tr("R/Wは %1 bit/s を受け付けましたが、その速度で応答しません。R/Wの電源を入れ直し、"
                  "より低いビットレートに固定して書き込んでください。")
                   .arg(rate),
               true);
        link_.NoteFailure(
            link_.LastFailure().kind,
            DetailText(
                QT_TRANSLATE_NOOP("LinkFailure",
                                  "R/Wは %1 bit/s を受け付けましたが、回線がその速度を通しません (%2)。"
                                  "電源の入れ直しでしか戻りません: R/Wの電源を入れ直し、より低い"
                                  "ビットレートに固定して書き込んでください"))
                .Arg(rate)
                .Arg(reason));
    }
}

int TFlashWrRXCont::TryIdCode(const std::array<uint8_t, 16>& idCode) {
    return boot_.IdCodeCheck(idCode);
}

int TFlashWrRXCont::EnterProgramState() {
    uint8_t status = 0;
    int ok = boot_.ProgramEraseStateTransition(&status);
    if (ok && status == boot::kIdProtected) {
        ok = TryIdCode(keys_.primaryIdCode);
        if (!ok) ok = TryIdCode(keys_.alternateIdCode);
    }
    if (!ok) AddLog(tr("NG: ID コードチェック"), false);
    return ok;
}

int TFlashWrRXCont::EraseUserRom() {
    host_.SetGauge(0);
    // The plan is proved before the first erase frame: a block the chip does not have, or a page left
    // outside what is erased, would leave the module half erased and beyond the tool's own recovery.
    const ErasePlan& plan = Cpu().erase;
    const std::optional<EraseSeries> series = PlanErase(plan, map_);
    const std::optional<uint32_t> uncovered =
        series ? FirstPageOutsideErase(*series, image_.Bytes(), map_) : std::nullopt;
    if (!series || uncovered) {
        link_.NoteFailure(
            LinkFailureKind::StepFailed,
            series ? DetailText(QT_TRANSLATE_NOOP("LinkFailure",
                                                  "%1 のページが消去計画の消去するブロックの外にあります"))
                         .Arg(HexDigits(*uncovered, 8))
                   : DetailText(
                         QT_TRANSLATE_NOOP("LinkFailure", "このCPUにはROM範囲 %1-%2 の消去計画がありません"))
                         .Arg(HexDigits(map_.romStart, 8))
                         .Arg(HexDigits(map_.romEnd, 8)));
        AddLog(tr("NG: 消去"), false);
        return 0;
    }
    if (boot_.AskUserAreaBlank()) {
        AddLog(QStringLiteral("User ROM : BLANK"), false);
        return 1;
    }
    AddLog(QStringLiteral("User ROM : NO BLANK"), false);
    if (!boot_.ErasureSelection()) {
        AddLog(tr("NG: 消去選択"), false);
        return 0;
    }
    const bool numbered = plan.addressing == EraseAddressing::BlockNumber;
    const std::vector<uint32_t>& targets = series->targets;
    int ok = 1;
    for (size_t k = 0; k < targets.size(); ++k) {
        if (Stopping()) {
            ok = 0;
            break;
        }
        if (!EraseBlock(plan, targets[k])) {
            AddLog(numbered ? tr("%1Erase 失敗").arg(targets[k])
                            : tr("%1Erase 失敗 : 0x%2").arg(k).arg(HexDigits(static_cast<uint32_t>(k), 8)),
                   false);
            ok = 0;
            break;
        }
        if (numbered) AddLog(tr("%1Erase 成功").arg(targets[k]), false);
        host_.SetGauge(static_cast<int>((k + 1) * 100 / targets.size()));
    }
    EraseBlock(plan, plan.endMarker);  // ends the erasure sequence, also after a failure or a stop
    AddLog(ok ? tr("OK: 消去") : tr("NG: 消去"), false);
    return ok;
}

// Erasing a block twice leaves it as erasing it once, and the verify proves the end state: a block
// whose acknowledgement was damaged or missing is erased again (bounded). The end marker is not: once it
// is taken the erasure sequence is over, and sent again it would meet the chip's refusal.
int TFlashWrRXCont::EraseBlock(const ErasePlan& plan, uint32_t target) {
    const bool byNumber = plan.addressing == EraseAddressing::BlockNumber;
    const uint8_t command = byNumber ? boot::cmd::kBlockErasure : boot::cmd::kBlockErasureByAddress;
    for (int retry = 0;; ++retry) {
        if (byNumber ? boot_.BlockErasure(static_cast<uint8_t>(target)) : boot_.BlockErasureByAddress(target))
            return 1;
        if (target == plan.endMarker || !boot_.AnswerWasDamaged(command) ||
            retry >= timeouts::kEraseRetries || !link_.PortIsOpen())
            return 0;
        NoteRetry(retries_, log_, RetryCause::EraseAcknowledgement,
                  DetailText(QT_TRANSLATE_NOOP("LinkFailure",
                                               "%1 の応答が破損したか届きません (%2)。もう一度消去します"))
                      .Arg(BootCommandName(command))
                      .Arg(link_.LastFailure().detail));
        if (!boot_.Resync()) return 0;
        link_.ClearFailure();
    }
}

int TFlashWrRXCont::PageHasData(std::span<const uint8_t> page) {
    for (const uint8_t byte : page)
        if (byte != 0xFF) return 1;
    return 0;
}

int TFlashWrRXCont::ProgramUserRom(bool updateAddressText) {
    host_.SetGauge(0);
    if (!boot_.UserAreaProgrammingSelection()) {
        AddLog(tr("NG: ユーザ領域書き込み選択"), false);
        return 0;
    }
    const size_t pages = (map_.RomBytes() - kProtectedTop) / boot::kPageSize;
    uint32_t address = map_.romStart;
    int ok = 1;
    bool stopped = false;
    pageRecoveriesLeft_ = timeouts::kPageRecoveriesPerRun;
    for (size_t p = 0; p < pages; ++p) {
        if (Stopping()) {
            stopped = true;
            ok = 0;
            break;
        }
        if (updateAddressText) host_.SetAddressText(HexDigits(address, 8));
        const std::array<uint8_t, boot::kPageSize> page = ImagePage(address);
        if (PageHasData(page) && !ProgramPageProven(address, page)) {
            AddLog(tr("Write 失敗"), false);
            ok = 0;
            break;
        }
        address += boot::kPageSize;
        host_.SetGauge(static_cast<int>((p + 1) * 100 / pages));
    }
    // Ends programming after every page went in, and after a stop between pages (the chip then leaves
    // the programming sequence cleanly); a failed page gets no end frame.
    if (ok || stopped) (void)boot_.Program256Bytes(boot::kEndAddress, {});
    AddLog(ok ? QStringLiteral("OK: Prog") : QStringLiteral("NG: Prog"), false);
    return ok;
}

std::array<uint8_t, boot::kPageSize> TFlashWrRXCont::ImagePage(uint32_t address) const {
    std::array<uint8_t, boot::kPageSize> page;
    page.fill(0xFF);
    const size_t offset = address - map_.romStart;
    if (address >= map_.romStart && offset < image_.Bytes().size()) {
        const size_t n = std::min(boot::kPageSize, image_.Bytes().size() - offset);
        std::copy_n(image_.Bytes().begin() + static_cast<std::ptrdiff_t>(offset), n, page.begin());
    }
    return page;
}

int TFlashWrRXCont::VerifyByChecksum() {
    uint16_t value = 0;
    if (!ReadModuleChecksum(&value)) return 0;
    if (value == ImageCrc()) return 1;
    link_.NoteFailure(
        LinkFailureKind::CrcMismatch,
        DetailText(QT_TRANSLATE_NOOP("LinkFailure", "モジュールのチェックサムは 0x%1、イメージは 0x%2 です"))
            .Arg(HexDigits(value, 4))
            .Arg(HexDigits(ImageCrc(), 4)));
    return 0;
}
