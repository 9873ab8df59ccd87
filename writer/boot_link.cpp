// The boot link: bit-rate matching, acknowledgement and reply waits, the two command primitives.
#include "boot_decoders.h"
#include "boot_frame.h"
#include "flash_wr_rx_cont.h"
#include "timeouts.h"

int TFlashWrRXCont::SendBootFrame(std::span<const uint8_t> frame, SecretSpan secret) {
    return SendBytes(frame, true, secret);
}

int TFlashWrRXCont::BitRateMatch() {
    clock_.SleepMs(timeouts::kMatchFirstPauseMs);
    const uint8_t zero = boot::kMatchByte;
    for (int attempt = 0; attempt < boot::kMatchTries; ++attempt) {
        SendBytes({&zero, 1}, false);
        clock_.SleepMs(timeouts::kMatchBytePauseMs);
        host_.ProcessEvents();
        if (RxAvailable() >= 1) break;
    }
    if (RxAvailable() < 1 || RxGetByte() != boot::kMatchByte) return 0;
    RxClear();
    const uint8_t confirm = boot::kMatchConfirm;
    SendBytes({&confirm, 1}, true);
    if (!WaitForBytes(timeouts::kBootReplyMs, 1)) return 0;
    return RxGetByte() == boot::kMatchConfirmed ? 1 : 0;
}

int TFlashWrRXCont::WaitAck(uint8_t expected, uint32_t ms) {
    if (!WaitForBytes(ms, 1)) return 0;
    if (RxGetByte() == expected) return 1;
    // Anything else starts an error response: its second byte is the error code.
    if (!KeepWaitingUntil(ms, [this] { return RxAvailable() >= 1; })) return 0;
    AddLog(ErrorCodeLine(RxGetByte()), false);
    return 0;
}

int TFlashWrRXCont::ReadSizedReply(uint8_t code, uint32_t ms, int sizeBytes, std::span<uint8_t> buffer,
                                   size_t* totalLength) {
    const size_t header = 1 + static_cast<size_t>(sizeBytes);
    if (!WaitForBytes(ms, header)) return 0;
    if (RxPeek(0) != code) return 0;  // an error response ends here, at once
    uint64_t size = 0;
    for (size_t i = 1; i < header; ++i) size = (size << 8) | RxPeek(i);
    const uint64_t total = size + header + 1;  // code, size field, data, sum
    // A size the buffer cannot hold can never be taken: fail now rather than wait for bytes that
    // would overrun it. They stay in the ring for the next clear.
    if (total > buffer.size()) return 0;
    if (!KeepWaitingUntil(ms, [this, total] { return RxAvailable() >= total; })) return 0;
    *totalLength = static_cast<size_t>(total);
    for (size_t i = 0; i < total; ++i) buffer[i] = RxGetByte();
    return BootSum(buffer.first(static_cast<size_t>(total) - 1)) == buffer[total - 1] ? 1 : 0;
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
