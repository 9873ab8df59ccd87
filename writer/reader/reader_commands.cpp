// Core commands of the R/W's own protocol, spoken while its normal firmware runs.
#include <algorithm>

#include "writer/reader/reader_frame.h"
#include "writer/reader/reader_protocol.h"
#include "writer/retry_note.h"
#include "writer/timeouts.h"
#include "writer/update/update_run.h"

namespace {
// Asks the R/W for its state, version and model, and switches it to program mode, through one
// exchange pattern over the link's receive ring. SendReaderFrame names the exchange and sends;
// WaitForReaderReply waits and records the reply's condition without consuming it; the command
// then takes its bytes from the ring in order. AskReader wraps the first two steps for the version
// and model queries and repeats them after a damaged reply. ProbeReader and ReadinessCheck build
// the start-up decision from these commands. The exchange name must be set before a failure is
// noted, because the failure texts quote it.
constexpr size_t kVersionReplyLength = 17;
constexpr size_t kModelReplyLength = 17;
constexpr size_t kTextSkip = 5;  // STX 00 status length echo
}  // namespace

ReaderProtocol::ReaderProtocol(SerialLink& link, const WriterLog& log, Host& host, const KeySettings& keys,
                               SerialTargetBlock& block, WriterSettings& mainSettings,
                               const StopRequest& stop, RetryCount& retries)
    : link_(link),
      log_(log),
      host_(host),
      keys_(keys),
      block_(block),
      mainSettings_(mainSettings),
      stop_(stop),
      retries_(retries) {}

void ReaderProtocol::ShowErrorBox() {
    host_.ShowMessage(errorText_, Host::MessageKind::Error);
}

void ReaderProtocol::SendReaderFrame(std::span<const uint8_t> frame, const QString& title, bool titleForced,
                                     bool dumpForced, SecretSpan secret) {
    // Turns a log title into the name used in failure texts: "DousaModeSet: " becomes
    // "DousaModeSet". The second trim removes a space that stood before the colon.
    link_.NameExchange(DetailText::Verbatim(title.trimmed().remove(QLatin1Char(':')).trimmed()));
    if (log_.TransmitLog()) {
        log_.Add(title, titleForced);
        log_.Add(HexDump(QString(), frame.data(), frame.size(), secret), dumpForced);
    }
    // Sent whether or not the transmit log is on. The secret range goes to the link as well as to
    // the dump above, so both know which bytes it covers.
    link_.SendBytes(frame, true, secret);
}

// Consumes skip + 9 bytes, so the caller must have waited for that many. Of a 17-byte reply with a
// skip of 5 it takes 14 and leaves 3 in the ring. The tenth character is the terminator.
void ReaderProtocol::TakeText(size_t skip, std::array<char, 10>* text) {
    for (size_t i = 0; i < skip; ++i) link_.RxGetByte();
    for (size_t i = 0; i < 9; ++i) (*text)[i] = static_cast<char>(link_.RxGetByte());
    (*text)[9] = '\0';
}

// Returns whether `minimum` bytes came in time; whether the frame is whole and its checksum right
// goes to lastReply_. `minimum` must be at least 4, because the length byte at index 3 is read as
// soon as it is met.
bool ReaderProtocol::WaitForReaderReply(uint32_t ms, size_t minimum) {
    const bool arrived = link_.WaitForBytes(ms, minimum);
    // Replies start at ring index 0 (the ring is cleared before every command); byte 3 is the length.
    if (arrived) {
        // The length byte leaves out 7 bytes of the frame: a value of 10 means 17 bytes in total.
        // With a minimum of 7 the wait then goes on for the other 10.
        const size_t frameLength = static_cast<size_t>(link_.RxPeek(3)) + 7;
        if (frameLength > minimum)
            // A short frame is the reader's to judge: the caller reads what came.
            (void)link_.KeepWaitingUntil(ms,
                                         [this, frameLength] { return link_.RxAvailable() >= frameLength; });
    }
    std::vector<uint8_t> reply(link_.RxAvailable());
    // Peeking from the read position copies the reply for the check and leaves it in the ring,
    // where the caller still has to read it.
    const size_t from = link_.Ring().ReadPos();
    for (size_t i = 0; i < reply.size(); ++i) reply[i] = link_.RxPeek(from + i);
    lastReplyArrived_ = arrived;
    lastReply_ = reply.empty()              ? ReaderReplyState::Missing
                 : ReaderReplyIntact(reply) ? ReaderReplyState::Intact
                                            : ReaderReplyState::Damaged;
    return arrived;
}

// Only a damaged reply is asked for again; silence returns false at once. `send` runs afresh on
// each try, so it has to do the complete sending, naming included.
bool ReaderProtocol::AskReader(const std::function<void()>& send, uint32_t ms, size_t minimum) {
    for (int retry = 0;; ++retry) {
        send();
        const bool arrived = WaitForReaderReply(ms, minimum);
        // An intact frame shorter than asked for is the R/W's own answer: the caller's timeout stands.
        if (lastReply_ != ReaderReplyState::Damaged) return arrived;
        // The first sending is not counted as a retry: a limit of 2 would allow three sendings.
        if (retry >= timeouts::kReaderReplyRetries) {
            if (arrived)
                link_.NoteFailure(LinkFailureKind::BadChecksum,
                                  DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1 の応答が破損しています"))
                                      .Arg(link_.ExchangeName()));
            return false;
        }
        NoteRetry(
            retries_, log_, RetryCause::ReaderReply,
            DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1 の応答が破損しています。もう一度問い合わせます"))
                .Arg(link_.ExchangeName()));
        // What is left of the damaged reply has to run out first, or it would land at the front of
        // the next one and its bytes would be read as the header. A line that does not fall quiet
        // ends the query.
        if (!link_.DrainUntilQuiet(timeouts::kResyncQuietMs, timeouts::kResyncMaxMs)) return false;
    }
}

bool ReaderProtocol::ReaderAccepted(uint8_t status) {
    if (status == reader::kAccepted) return true;
    link_.NoteFailure(
        LinkFailureKind::Refused,
        DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1 にステータス 0x%2 が返りました (受け付けられません)"))
            .Arg(link_.ExchangeName())
            .Arg(HexDigits(status, 2)));
    return false;
}

// `value` goes high byte first: 0x0108 is sent as 0x01, 0x08. The command waits once and does not
// repeat itself; ProbeReader does that.
bool ReaderProtocol::DousaModeSet(bool store, uint8_t m1, uint8_t m2, uint8_t m3, uint16_t value) {
    const uint8_t data[] = {
        static_cast<uint8_t>(store ? 0x10 : 0x00), m1, m2, m3, 0x01, static_cast<uint8_t>(value >> 8),
        static_cast<uint8_t>(value & 0xFF)};
    const auto frame = ReaderFrame(reader::kLetterN, data);
    SendReaderFrame(frame, QStringLiteral("DousaModeSet: "), false, false);
    if (!WaitForReaderReply(timeouts::kDousaModeSetMs, 7)) return false;
    // Two bytes precede the status, which is at index 2.
    link_.RxGetByte();
    link_.RxGetByte();
    return ReaderAccepted(link_.RxGetByte());
}

bool ReaderProtocol::GetRomVersion(bool log) {
    const uint8_t data[] = {0x90, 0x00};
    const auto frame = ReaderFrame(reader::kLetterO, data);
    const DetailText title("TFlashWrRXCont", QT_TRANSLATE_NOOP("TFlashWrRXCont", "ＲＯＭのバージョン情報"));
    const auto send = [&] {
        SendReaderFrame(frame, title.Translated(), false, true);
        link_.NameExchange(title);  // a translated title: the failure texts render it in their own language
    };
    if (!AskReader(send, timeouts::kRomVersionMs, kVersionReplyLength)) {
        // Logged when too few bytes came, including an intact but shorter answer. A reply that
        // arrived damaged is no timeout, and AskReader has already noted it.
        if (!lastReplyArrived_) log_.Add(QStringLiteral("Time Over(10)"), false);
        return false;
    }
    TakeText(kTextSkip, &romVersionText_);
    if (log)
        log_.Add(QStringLiteral("ROM Version : ") + QString::fromLatin1(romVersionText_.data(), 9), true);
    return true;
}

// Returns false only when the R/W answers with a status other than accepted. It doesn't go through
// AskReader, so the code is sent once.
bool ReaderProtocol::SetProgramMode() {
    link_.RxClear();
    std::vector<uint8_t> data{0x9B};
    data.insert(data.end(), keys_.programModeCode.begin(), keys_.programModeCode.end());
    const auto frame = ReaderFrame(reader::kLetterN, data);
    const SecretSpan code{5, keys_.programModeCode.size()};  // after STX 00 letter n 9B
    SendReaderFrame(frame, QStringLiteral("ST_PROG_MODE: "), false, false, code);
    bool result = false;
    if (WaitForReaderReply(timeouts::kProgramModeMs, 6)) {
        uint8_t reply[6];
        for (auto& byte : reply) byte = link_.RxGetByte();
        if (reply[reader::kStatusIndex] == reader::kAccepted) {
            log_.Add(QStringLiteral("ACK Recieve"), false);
            result = true;
        } else {
            log_.Add(QStringLiteral("Error"), false);
            link_.NoteFailure(
                LinkFailureKind::Refused,
                DetailText(QT_TRANSLATE_NOOP("LinkFailure",
                                             "プログラムモードのコードが拒否されました (ステータス 0x%1)"))
                    .Arg(HexDigits(reply[reader::kStatusIndex], 2)));
        }
    } else {
        // A module whose firmware is broken already sits in its boot program and cannot answer;
        // the bit-rate matching that follows tells whether it is really there.
        log_.Add(QStringLiteral("Time Over(10)"), false);
        result = true;
    }
    // Done after acceptance, refusal and silence alike, so what follows starts from 19200 whatever
    // rate was set before.
    link_.Port().SetBaudRate(19200);
    return result;
}

bool ReaderProtocol::GetModelName(bool selector, bool log) {
    link_.RxClear();
    const uint8_t data[] = {0x93};
    // The selector changes only the command letter; the request data and the layout of the reply
    // are handled the same way.
    const auto frame = ReaderFrame(selector ? reader::kLetterG : reader::kLetterO, data);
    const DetailText title("TFlashWrRXCont",
                           QT_TRANSLATE_NOOP("TFlashWrRXCont", "機種名（ModelName）の取得"));
    const auto send = [&] {
        SendReaderFrame(frame, title.Translated(), false, false);
        link_.NameExchange(title);
    };
    if (!AskReader(send, timeouts::kModelNameMs, kModelReplyLength)) return false;
    TakeText(kTextSkip, &modelNameText_);
    // Without a length the text ends at its first zero byte, whereas the version line above takes
    // nine characters regardless.
    if (log) log_.Add(QStringLiteral("Module : ") + QString::fromLatin1(modelNameText_.data()), true);
    return true;
}

bool ReaderProtocol::CheckModule(bool log) {
    link_.ClearFailure();  // what the scan met on other ports is not this module's answer
    if (!GetModelName(false, log)) return false;
    return ModuleTextMatches(modelNameText_);
}

bool ReaderProtocol::ProbeReader() {
    if (!link_.PortIsOpen()) return false;
    bool accepted = DousaModeSet(false, 0, 0, 8, 0);
    // A second try for a first command that was lost or refused; its result replaces the first.
    if (!accepted) accepted = DousaModeSet(false, 0, 0, 8, 0);
    if (!accepted) return false;
    return GetRomVersion(true);
}

void ReaderProtocol::ReadinessCheck(bool found, StartupUi& ui) {
    // Tested before `found`, so in this mode the result of the port search has no influence.
    if (reWriteMode_) {
        // The firmware may be broken: nothing is asked of the R/W.
        readerReady_ = true;
        errorText_.clear();
    } else if (found) {
        if (CheckModule(true)) {
            readerReady_ = true;
        } else {
            errorText_ = tr("対応外のR/Wモジュールです。お使いのRW対応のツールをお使いください。");
            readerReady_ = false;
            ShowErrorBox();
        }
    } else {
        readerReady_ = false;
        // Only a missing R/W disables the update command here; an unsupported module gets the
        // error box instead.
        ui.SetUpdateCommandEnabled(false);
        errorText_ = tr("R/Wモジュールが見つかりませんでした。");
        log_.Add(errorText_, true);
        // A port that another program holds was never opened: its connection is not in question.
        log_.Add(link_.LastFailure().portInUse ? PortInUseLine() : tr("R/Wの接続を確認してください。"), true);
    }
    log_.Add(QString(), false);
}
