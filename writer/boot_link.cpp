// The boot link: bit-rate matching, acknowledgement and reply waits, the two command primitives.
#include "writer/boot_decoders.h"
#include "writer/boot_frame.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/timeouts.h"

int TFlashWrRXCont::SendBootFrame(std::span<const uint8_t> frame, SecretSpan secret) {
    if (!frame.empty()) NameBootExchange(frame[0]);
    return SendBytes(frame, true, secret);
}

int TFlashWrRXCont::SendMatchingZeros(bool stopEarly) {
    clock_.SleepMs(timeouts::kMatchFirstPauseMs);
    const uint8_t zero = boot::kMatchByte;
    for (int attempt = 0; attempt < boot::kMatchTries && RxAvailable() == 0; ++attempt) {
        if (stopEarly && Stopping()) break;
        SendBytes({&zero, 1}, false);
        clock_.SleepMs(timeouts::kMatchBytePauseMs);
        host_.ProcessEvents();
    }
    return RxAvailable() >= 1 ? 1 : 0;
}

int TFlashWrRXCont::BitRateMatch() {
    const DetailText matching(QT_TRANSLATE_NOOP("LinkFailure", "ビットレート合わせ込み"));
    NameExchange(matching);
    if (!SendMatchingZeros(false)) {
        NoteFailure(
            LinkFailureKind::Timeout,
            DetailText(QT_TRANSLATE_NOOP("LinkFailure",
                                         "0x00 を %1 回送ってもビットレート合わせ込みの応答がありません"))
                .Arg(boot::kMatchTries));
        return 0;
    }
    if (const uint8_t got = RxGetByte(); got != boot::kMatchByte) {
        NoteFailure(LinkFailureKind::WrongAnswer, WrongAnswerDetail(matching, boot::kMatchByte, got));
        return 0;
    }
    RxClear();
    const uint8_t confirm = boot::kMatchConfirm;
    NameExchange(DetailText(QT_TRANSLATE_NOOP("LinkFailure", "ビットレート合わせ込み確認 (0x55)")));
    SendBytes({&confirm, 1}, true);
    // A zero sent while the answer to an earlier one was still on its way gets its own answer, which can
    // arrive after the clear: such zeros come before the confirmation's answer and say nothing against it.
    TimeoutStart();
    uint8_t answer = boot::kMatchByte;
    while (answer == boot::kMatchByte) {
        if (!KeepWaitingUntil(timeouts::kBootReplyMs, [this] { return RxAvailable() >= 1; })) return 0;
        answer = RxGetByte();
    }
    if (answer == boot::kMatchConfirmed) return 1;
    NoteFailure(LinkFailureKind::WrongAnswer,
                WrongAnswerDetail(ExchangeName(), boot::kMatchConfirmed, answer));
    return 0;
}

int TFlashWrRXCont::WaitAck(uint8_t expected, uint32_t ms) {
    if (!WaitForBytes(ms, 1)) return 0;
    const uint8_t got = RxGetByte();
    if (got == expected) return 1;
    // Anything else starts an error response: its second byte is the error code.
    if (!KeepWaitingUntil(ms, [this] { return RxAvailable() >= 1; })) {
        NoteFailure(LinkFailureKind::WrongAnswer, WrongAnswerDetail(ExchangeName(), expected, got));
        return 0;
    }
    const uint8_t code = RxGetByte();
    AddLog(ErrorCodeLine(code), false);
    NoteFailure(LinkFailureKind::ErrorResponse, ErrorResponseDetail(ExchangeName(), code));
    return 0;
}

int TFlashWrRXCont::ReadSizedReply(uint8_t code, uint32_t ms, int sizeBytes, std::span<uint8_t> buffer,
                                   size_t* totalLength) {
    const size_t header = 1 + static_cast<size_t>(sizeBytes);
    if (!WaitForBytes(ms, header)) return 0;
    if (const uint8_t got = RxPeek(0); got != code) {  // an error response ends here, at once
        if (RxAvailable() >= 2 && (got & 0x80))
            NoteFailure(LinkFailureKind::ErrorResponse, ErrorResponseDetail(ExchangeName(), RxPeek(1)));
        else
            NoteFailure(LinkFailureKind::WrongAnswer, WrongAnswerDetail(ExchangeName(), code, got));
        return 0;
    }
    uint64_t size = 0;
    for (size_t i = 1; i < header; ++i) size = (size << 8) | RxPeek(i);
    const uint64_t total = size + header + 1;  // code, size field, data, sum
    // A size the buffer cannot hold can never be taken: fail now rather than wait for bytes that
    // would overrun it. They stay in the ring for the next clear.
    if (total > buffer.size()) {
        NoteFailure(LinkFailureKind::WrongAnswer,
                    DetailText(QT_TRANSLATE_NOOP("LinkFailure",
                                                 "%1 の応答が %2 バイトを予告しました (どの応答よりも長い)"))
                        .Arg(ExchangeName())
                        .Arg(total));
        return 0;
    }
    if (!KeepWaitingUntil(ms, [this, total] { return RxAvailable() >= total; })) return 0;
    *totalLength = static_cast<size_t>(total);
    for (size_t i = 0; i < total; ++i) buffer[i] = RxGetByte();
    if (BootSum(buffer.first(static_cast<size_t>(total) - 1)) == buffer[total - 1]) return 1;
    NoteFailure(LinkFailureKind::BadChecksum,
                DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1 の応答のチェックサムが合いません"))
                    .Arg(ExchangeName()));
    return 0;
}

int TFlashWrRXCont::ReadInquiryReply(uint8_t code, uint32_t ms, size_t* totalLength,
                                     std::span<uint8_t> buffer) {
    return ReadSizedReply(code, ms, 1, buffer, totalLength);
}

int TFlashWrRXCont::ReadLongReply(uint8_t code, uint32_t ms, size_t* totalLength) {
    return ReadSizedReply(code, ms, 4, ReplyBuffer, totalLength);
}

int TFlashWrRXCont::SimpleCommand(uint8_t command, uint8_t expected) {
    SendBootFrame({&command, 1});
    return WaitAck(expected, timeouts::kBootReplyMs);
}

int TFlashWrRXCont::InquiryCommand(uint8_t command, uint8_t code, size_t* totalLength,
                                   std::span<uint8_t> buffer) {
    SendBootFrame({&command, 1});
    return ReadInquiryReply(code, timeouts::kBootReplyMs, totalLength, buffer);
}
