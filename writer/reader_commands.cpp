// Core commands of the R/W's own protocol, spoken while its normal firmware runs.
#include <algorithm>

#include "writer/flash_wr_rx_cont.h"
#include "writer/reader_frame.h"
#include "writer/timeouts.h"
#include "writer/update_run.h"

namespace {
constexpr size_t kVersionReplyLength = 17;
constexpr size_t kModelReplyLength = 17;
constexpr size_t kTextSkip = 5;  // STX 00 status length echo
}  // namespace

int TFlashWrRXCont::SendReaderFrame(std::span<const uint8_t> frame, const QString& title, bool titleForced,
                                    bool dumpForced, SecretSpan secret) {
    NameExchange(DetailText::Verbatim(title.trimmed().remove(QLatin1Char(':')).trimmed()));
    if (TransmitLog) {
        AddLog(title, titleForced);
        AddLog(HexDump(QString(), frame.data(), frame.size(), secret), dumpForced);
    }
    return SendBytes(frame, true, secret);
}

void TFlashWrRXCont::TakeText(size_t skip, std::array<char, 10>* text) {
    for (size_t i = 0; i < skip; ++i) RxGetByte();
    for (size_t i = 0; i < 9; ++i) (*text)[i] = static_cast<char>(RxGetByte());
    (*text)[9] = '\0';
}

int TFlashWrRXCont::WaitForReaderReply(uint32_t ms, size_t minimum) {
    if (!WaitForBytes(ms, minimum)) return 0;
    // Replies start at ring index 0 (the ring is cleared before every command); byte 3 is the length.
    const size_t frameLength = static_cast<size_t>(RxPeek(3)) + 7;
    if (frameLength > minimum)
        KeepWaitingUntil(ms, [this, frameLength] { return RxAvailable() >= frameLength; });
    return 1;
}

int TFlashWrRXCont::ReaderAccepted(uint8_t status) {
    if (status == reader::kAccepted) return 1;
    NoteFailure(
        LinkFailureKind::Refused,
        DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1 にステータス 0x%2 が返りました (受け付けられません)"))
            .Arg(ExchangeName())
            .Arg(HexDigits(status, 2)));
    return 0;
}

int TFlashWrRXCont::DousaModeSet(bool store, uint8_t m1, uint8_t m2, uint8_t m3, uint16_t value) {
    const uint8_t data[] = {
        static_cast<uint8_t>(store ? 0x10 : 0x00), m1, m2, m3, 0x01, static_cast<uint8_t>(value >> 8),
        static_cast<uint8_t>(value & 0xFF)};
    const auto frame = ReaderFrame(reader::kLetterN, data);
    SendReaderFrame(frame, QStringLiteral("DousaModeSet: "), false, false);
    if (!WaitForReaderReply(timeouts::kDousaModeSetMs, 7)) return 0;
    RxGetByte();
    RxGetByte();
    return ReaderAccepted(RxGetByte());
}

int TFlashWrRXCont::GetRomVersion(bool log) {
    const uint8_t data[] = {0x90, 0x00};
    const auto frame = ReaderFrame(reader::kLetterO, data);
    const DetailText title("TFlashWrRXCont", QT_TRANSLATE_NOOP("TFlashWrRXCont", "ＲＯＭのバージョン情報"));
    SendReaderFrame(frame, title.Translated(), false, true);
    NameExchange(title);  // a translated title: the failure texts render it in their own language
    if (!WaitForReaderReply(timeouts::kRomVersionMs, kVersionReplyLength)) {
        AddLog(QStringLiteral("Time Over(10)"), false);
        return 0;
    }
    TakeText(kTextSkip, &RomVersionText);
    if (log) AddLog(QStringLiteral("ROM Version : ") + QString::fromLatin1(RomVersionText.data(), 9), true);
    return 1;
}

int TFlashWrRXCont::SetProgramMode() {
    RxClear();
    std::vector<uint8_t> data{0x9B};
    data.insert(data.end(), keys_.programModeCode.begin(), keys_.programModeCode.end());
    const auto frame = ReaderFrame(reader::kLetterN, data);
    const SecretSpan code{5, keys_.programModeCode.size()};  // after STX 00 letter n 9B
    SendReaderFrame(frame, QStringLiteral("ST_PROG_MODE: "), false, false, code);
    int result = 0;
    if (WaitForReaderReply(timeouts::kProgramModeMs, 6)) {
        uint8_t reply[6];
        for (auto& byte : reply) byte = RxGetByte();
        if (reply[reader::kStatusIndex] == reader::kAccepted) {
            AddLog(QStringLiteral("ACK Recieve"), false);
            result = 1;
        } else {
            AddLog(QStringLiteral("Error"), false);
            NoteFailure(
                LinkFailureKind::Refused,
                DetailText(QT_TRANSLATE_NOOP("LinkFailure",
                                             "プログラムモードのコードが拒否されました (ステータス 0x%1)"))
                    .Arg(HexDigits(reply[reader::kStatusIndex], 2)));
        }
    } else {
        // A module whose firmware is broken already sits in its boot program and cannot answer;
        // the bit-rate matching that follows tells whether it is really there.
        AddLog(QStringLiteral("Time Over(10)"), false);
        result = 1;
    }
    port_->SetBaudRate(19200);
    return result;
}

int TFlashWrRXCont::GetModelName(bool selector, bool log) {
    RxClear();
    const uint8_t data[] = {0x93};
    const auto frame = ReaderFrame(selector ? reader::kLetterG : reader::kLetterO, data);
    const DetailText title("TFlashWrRXCont",
                           QT_TRANSLATE_NOOP("TFlashWrRXCont", "機種名（ModelName）の取得"));
    SendReaderFrame(frame, title.Translated(), false, false);
    NameExchange(title);
    if (!WaitForReaderReply(timeouts::kModelNameMs, kModelReplyLength)) return 0;
    TakeText(kTextSkip, &ModelNameText);
    if (log) AddLog(QStringLiteral("Module : ") + QString::fromLatin1(ModelNameText.data()), true);
    return 1;
}

int TFlashWrRXCont::CheckModule(bool log) {
    ClearFailure();  // what the scan met on other ports is not this module's answer
    if (!GetModelName(false, log)) return 0;
    return ModuleTextMatches(ModelNameText) ? 1 : 0;
}

int TFlashWrRXCont::ProbeReader() {
    if (!PortIsOpen()) return 0;
    int accepted = DousaModeSet(false, 0, 0, 8, 0);
    if (!accepted) accepted = DousaModeSet(false, 0, 0, 8, 0);
    if (!accepted) return 0;
    return GetRomVersion(true);
}

void TFlashWrRXCont::ReadinessCheck(int found, StartupUi& ui) {
    if (ReWriteMode) {
        // The firmware may be broken: nothing is asked of the R/W.
        ReaderReady = true;
        ErrorText.clear();
    } else if (found) {
        if (CheckModule(true)) {
            ReaderReady = true;
        } else {
            ErrorText = tr("対応外のR/Wモジュールです。お使いのRW対応のツールをお使いください。");
            ReaderReady = false;
            ShowErrorBox();
        }
    } else {
        ReaderReady = false;
        ui.SetUpdateCommandEnabled(false);
        ErrorText = tr("R/Wモジュールが見つかりませんでした。");
        AddLog(ErrorText, true);
        // A port that another program holds was never opened: its connection is not in question.
        AddLog(failure_.portInUse ? PortInUseLine() : tr("R/Wの接続を確認してください。"), true);
    }
    AddLog(QString(), false);
}
