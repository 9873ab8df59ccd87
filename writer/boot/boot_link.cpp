// The boot link: bit-rate matching, acknowledgement and reply waits, the two command primitives.
#include "writer/boot/boot_decoders.h"
#include "writer/boot/boot_frame.h"
#include "writer/boot/boot_protocol.h"
#include "writer/retry_note.h"
#include "writer/timeouts.h"

BootProtocol::BootProtocol(SerialLink& link, const WriterLog& log, Clock& clock, Host& host,
                           const SerialTargetBlock& block, const StopRequest& stop, RetryCount& retries)
    : link_(link), log_(log), clock_(clock), host_(host), block_(block), stop_(stop), retries_(retries) {}

void BootProtocol::SendBootFrame(std::span<const uint8_t> frame, SecretSpan secret) {
    if (!frame.empty()) link_.NameBootExchange(frame[0]);
    link_.SendBytes(frame, true, secret);
}

bool BootProtocol::SendMatchingZeros(bool stopEarly) {
    clock_.SleepMs(timeouts::kMatchFirstPauseMs);
    const uint8_t zero = boot::kMatchByte;
    for (int attempt = 0; attempt < boot::kMatchTries && link_.RxAvailable() == 0; ++attempt) {
        if (stopEarly && stop_()) break;
        link_.SendBytes({&zero, 1}, false);
        clock_.SleepMs(timeouts::kMatchBytePauseMs);
        host_.ProcessEvents();
    }
    return link_.RxAvailable() >= 1;
}

bool BootProtocol::BitRateMatch() {
    const DetailText matching(QT_TRANSLATE_NOOP("LinkFailure", "ビットレート合わせ込み"));
    link_.NameExchange(matching);
    if (!SendMatchingZeros(false)) {
        link_.NoteFailure(
            LinkFailureKind::Timeout,
            DetailText(QT_TRANSLATE_NOOP("LinkFailure",
                                         "0x00 を %1 回送ってもビットレート合わせ込みの応答がありません"))
                .Arg(boot::kMatchTries));
        return false;
    }
    if (const uint8_t got = link_.RxGetByte(); got != boot::kMatchByte) {
        link_.NoteFailure(LinkFailureKind::WrongAnswer, WrongAnswerDetail(matching, boot::kMatchByte, got));
        return false;
    }
    link_.RxClear();
    const uint8_t confirm = boot::kMatchConfirm;
    link_.NameExchange(DetailText(QT_TRANSLATE_NOOP("LinkFailure", "ビットレート合わせ込み確認 (0x55)")));
    link_.SendBytes({&confirm, 1}, true);
    // A zero sent while the answer to an earlier one was still on its way gets its own answer, which can
    // arrive after the clear: such zeros come before the confirmation's answer and say nothing against it.
    link_.TimeoutStart();
    uint8_t answer = boot::kMatchByte;
    while (answer == boot::kMatchByte) {
        if (!link_.KeepWaitingUntil(timeouts::kBootReplyMs, [this] { return link_.RxAvailable() >= 1; }))
            return false;
        answer = link_.RxGetByte();
    }
    if (answer == boot::kMatchConfirmed) return true;
    link_.NoteFailure(LinkFailureKind::WrongAnswer,
                      WrongAnswerDetail(link_.ExchangeName(), boot::kMatchConfirmed, answer));
    return false;
}

bool BootProtocol::WaitAck(uint8_t expected, uint32_t ms) {
    answer_ = {BootAnswer::Kind::Missing};
    if (!link_.WaitForBytes(ms, 1)) return false;
    const uint8_t got = link_.RxGetByte();
    if (got == expected) {
        answer_ = {BootAnswer::Kind::Good};
        return true;
    }
    // Anything else starts an error response: its second byte is the error code.
    if (!link_.KeepWaitingUntil(ms, [this] { return link_.RxAvailable() >= 1; })) {
        answer_ = {BootAnswer::Kind::Damaged, got};
        link_.NoteFailure(LinkFailureKind::WrongAnswer,
                          WrongAnswerDetail(link_.ExchangeName(), expected, got));
        return false;
    }
    const uint8_t code = link_.RxGetByte();
    answer_ = {BootAnswer::Kind::ErrorResponse, got, code};
    log_.Add(ErrorCodeLine(code), false);
    link_.NoteFailure(LinkFailureKind::ErrorResponse, ErrorResponseDetail(link_.ExchangeName(), code));
    return false;
}

bool BootProtocol::ReadSizedReply(uint8_t code, uint32_t ms, int sizeBytes, std::span<uint8_t> buffer,
                                  size_t* totalLength) {
    const size_t header = 1 + static_cast<size_t>(sizeBytes);
    // Damaged unless shown otherwise below: whatever came was not the reply.
    answer_ = {BootAnswer::Kind::Damaged};
    const auto errorResponse = [this] { return link_.RxAvailable() >= 2 && (link_.RxPeek(0) & 0x80); };
    if (!link_.WaitForBytes(ms, header)) {
        // A long reply's header is longer than an error response, which is then only seen here.
        if (link_.RxAvailable() == 0)
            answer_ = {BootAnswer::Kind::Missing};
        else if (errorResponse())
            answer_ = {BootAnswer::Kind::ErrorResponse, link_.RxPeek(0), link_.RxPeek(1)};
        return false;
    }
    if (const uint8_t got = link_.RxPeek(0); got != code) {  // an error response ends here, at once
        if (errorResponse()) {
            answer_ = {BootAnswer::Kind::ErrorResponse, got, link_.RxPeek(1)};
            link_.NoteFailure(LinkFailureKind::ErrorResponse,
                              ErrorResponseDetail(link_.ExchangeName(), link_.RxPeek(1)));
        } else {
            link_.NoteFailure(LinkFailureKind::WrongAnswer,
                              WrongAnswerDetail(link_.ExchangeName(), code, got));
        }
        return false;
    }
    uint64_t size = 0;
    for (size_t i = 1; i < header; ++i) size = (size << 8) | link_.RxPeek(i);
    const uint64_t total = size + header + 1;  // code, size field, data, sum
    // A size the buffer cannot hold can never be taken: fail now rather than wait for bytes that
    // would overrun it. They stay in the ring for the next clear.
    if (total > buffer.size()) {
        link_.NoteFailure(
            LinkFailureKind::WrongAnswer,
            DetailText(
                QT_TRANSLATE_NOOP("LinkFailure", "%1 の応答が %2 バイトを予告しました (どの応答よりも長い)"))
                .Arg(link_.ExchangeName())
                .Arg(total));
        return false;
    }
    if (!link_.KeepWaitingUntil(ms, [this, total] { return link_.RxAvailable() >= total; })) return false;
    *totalLength = static_cast<size_t>(total);
    for (size_t i = 0; i < total; ++i) buffer[i] = link_.RxGetByte();
    if (BootSum(buffer.first(static_cast<size_t>(total) - 1)) == buffer[total - 1]) {
        answer_ = {BootAnswer::Kind::Good};
        return true;
    }
    link_.NoteFailure(LinkFailureKind::BadChecksum,
                      DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1 の応答のチェックサムが合いません"))
                          .Arg(link_.ExchangeName()));
    return false;
}

bool BootProtocol::ReadInquiryReply(uint8_t code, uint32_t ms, size_t* totalLength,
                                    std::span<uint8_t> buffer) {
    return ReadSizedReply(code, ms, 1, buffer, totalLength);
}

bool BootProtocol::ReadLongReply(uint8_t code, uint32_t ms, size_t* totalLength) {
    return ReadSizedReply(code, ms, 4, replyBuffer_, totalLength);
}

bool BootProtocol::SimpleCommand(uint8_t command) {
    const BootCommandInfo* row = FindBootCommand(command);
    if (row == nullptr || row->sizeBytes != 0) return false;  // not a one-byte command: nothing is sent
    SendBootFrame({&command, 1});
    return WaitAck(row->reply, row->timeoutMs);
}

bool BootProtocol::Inquiry(uint8_t command, size_t* totalLength, std::span<uint8_t> buffer) {
    const BootCommandInfo* row = FindBootCommand(command);
    if (row == nullptr || row->sizeBytes != 1) return false;  // not an inquiry: nothing is sent
    SendBootFrame({&command, 1});
    return ReadInquiryReply(row->reply, row->timeoutMs, totalLength, buffer);
}

bool BootProtocol::ChecksumErrorTo(uint8_t command) const {
    return answer_.kind == BootAnswer::Kind::ErrorResponse &&
           answer_.first == (command | boot::kErrorResponseBit) && answer_.code == boot::kChecksumError;
}

bool BootProtocol::AnswerWasDamaged(uint8_t command) const {
    switch (answer_.kind) {
        case BootAnswer::Kind::Good:
            return false;
        case BootAnswer::Kind::ErrorResponse:
            // The chip's error response to this very command is its answer; any other is a damaged reply
            // (or the answer to a command byte that arrived damaged).
            return answer_.first != (command | boot::kErrorResponseBit);
        case BootAnswer::Kind::Damaged:
        case BootAnswer::Kind::Missing:
            return true;
    }
    return false;
}

void BootProtocol::NoteChecksumErrorResend(uint8_t command) {
    NoteRetry(retries_, log_, RetryCause::ChecksumError,
              DetailText(QT_TRANSLATE_NOOP("LinkFailure",
                                           "%1 はチェックサムエラーで応答されました (破損して届き、何も"
                                           "行われていません)。もう一度送ります"))
                  .Arg(BootCommandName(command)));
}

bool BootProtocol::SendResendingOnChecksumError(std::span<const uint8_t> frame, SecretSpan secret,
                                                const std::function<bool()>& answer) {
    for (int resend = 0;; ++resend) {
        SendBootFrame(frame, secret);
        if (answer()) return true;
        if (frame.empty() || !ChecksumErrorTo(frame[0]) || resend >= timeouts::kChecksumErrorResends)
            return false;
        NoteChecksumErrorResend(frame[0]);
        // A frame that arrived damaged may have been cut where the chip did not cut it: the answers to
        // whatever it made of the rest are dropped, so that the next answer read is the resent frame's.
        if (!Resync()) return false;
    }
}

bool BootProtocol::SendFrameForAck(std::span<const uint8_t> frame, uint8_t expected, uint32_t ms,
                                   SecretSpan secret) {
    return SendResendingOnChecksumError(frame, secret, [&] { return WaitAck(expected, ms); });
}

bool BootProtocol::Resync() {
    return link_.DrainUntilQuiet(timeouts::kResyncQuietMs, timeouts::kResyncMaxMs);
}

bool BootProtocol::AskAgainOnDamage(uint8_t command, const std::function<bool()>& ask) {
    for (int retry = 0;; ++retry) {
        if (ask()) return true;
        if (!AnswerWasDamaged(command) || retry >= timeouts::kBootReplyRetries) return false;
        NoteRetry(retries_, log_, RetryCause::BootReply,
                  DetailText(QT_TRANSLATE_NOOP("LinkFailure",
                                               "%1 の応答が破損したか届きません (%2)。もう一度"
                                               "問い合わせます"))
                      .Arg(BootCommandName(command))
                      .Arg(link_.LastFailure().detail));
        if (!Resync()) return false;
    }
}

bool BootProtocol::AskInquiry(uint8_t command, size_t* totalLength, std::span<uint8_t> buffer) {
    return AskAgainOnDamage(command, [&] { return Inquiry(command, totalLength, buffer); });
}

bool BootProtocol::AskMemoryRead(uint8_t area, uint32_t start, uint32_t size, bool alternateCode,
                                 size_t* totalLength) {
    const uint8_t command = alternateCode ? boot::cmd::kMemoryReadAlternate : boot::cmd::kMemoryRead;
    return AskAgainOnDamage(command,
                            [&] { return MemoryRead(area, start, size, alternateCode, totalLength); });
}

bool BootProtocol::AskModuleChecksum(uint16_t* value) {
    return AskAgainOnDamage(boot::cmd::kChecksum, [&] { return ReadModuleChecksum(value); });
}

bool BootProtocol::AskUserAreaBlank() {
    return AskAgainOnDamage(boot::cmd::kUserAreaBlankCheck, [&] { return UserAreaBlankCheck(); });
}
