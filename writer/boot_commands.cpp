// Boot commands of the update path: one operation per command byte.
#include "writer/boot_frame.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/timeouts.h"

// The expected acknowledgement depends on the CPU profile, so the right profile must be chosen
// before this is sent.
int TFlashWrRXCont::DeviceSelection(const std::array<uint8_t, 4>& deviceCode) {
    SendBootFrame(BootFrame(boot::cmd::kDeviceSelection, deviceCode));
    return WaitAck(Cpu().deviceSelectionAck, timeouts::kBootReplyMs);
}

int TFlashWrRXCont::ClockModeInquiry(size_t* totalLength, std::span<uint8_t> buffer) {
    return InquiryCommand(boot::cmd::kClockModeInquiry, boot::reply::kClockModeInquiry, totalLength, buffer);
}

int TFlashWrRXCont::ClockModeSelection(uint8_t mode) {
    const uint8_t data[] = {mode};
    SendBootFrame(BootFrame(boot::cmd::kClockModeSelection, data));
    return WaitAck(boot::kAck, timeouts::kBootReplyMs);
}

int TFlashWrRXCont::NewBitRateSelection(uint16_t rate100, uint16_t frequency100, uint8_t ratio1,
                                        uint8_t ratio2) {
    return ChangeBitRate(rate100, frequency100, ratio1, ratio2) == BitRateChange::Confirmed ? 1 : 0;
}

// The request and its acknowledgement travel at the old speed, and only then is the port reopened
// and the link tried at the new one. The result separates a chip that refused the rate, one that
// did not answer, and one that accepted it but could not be reached afterwards.
TFlashWrRXCont::BitRateChange TFlashWrRXCont::ChangeBitRate(uint16_t rate100, uint16_t frequency100,
                                                            uint8_t ratio1, uint8_t ratio2) {
    SendBootFrame(NewBitRateFrame(rate100, frequency100, ratio1, ratio2));
    const int acknowledged = WaitAck(boot::kAck, timeouts::kBootReplyMs);
    clock_.SleepMs(timeouts::kNewBitRatePauseMs);  // the target switches its own speed meanwhile
    // failure_ still describes the WaitAck above, so nothing that records a failure may be put
    // between the two.
    if (!acknowledged)
        return failure_.kind == LinkFailureKind::ErrorResponse ? BitRateChange::Refused
                                                               : BitRateChange::NoAnswer;
    // Reopen the same port at the new speed; a failed reopen shows its message and the
    // confirmation below then times out.
    ClosePort();
    // The field counts hundreds of bit/s, so 1152 opens the port at 115200.
    OpenPortAt(static_cast<uint8_t>(portNumber_), int32_t{rate100} * 100);
    // Here the acknowledgement byte is itself the command: it is sent at the new speed and the
    // same byte must come back.
    return SimpleCommand(boot::kAck, boot::kAck) ? BitRateChange::Confirmed : BitRateChange::Unconfirmed;
}

// Returns 1 both when the chip is ready and when it wants an ID code, so the caller has to look at
// *status to tell them apart. Without a reply *status stays 0.
int TFlashWrRXCont::ProgramEraseStateTransition(uint8_t* status) {
    *status = 0;
    const uint8_t command = boot::cmd::kProgramEraseTransition;
    SendBootFrame({&command, 1});
    if (!WaitForBytes(timeouts::kBootReplyMs, 1)) return 0;
    *status = RxGetByte();
    if (*status == boot::kIdProtected) return 1;
    const uint8_t ack = Cpu().transitionAck;
    if (*status == ack) return 1;
    NoteFailure(LinkFailureKind::WrongAnswer, WrongAnswerDetail(ExchangeName(), ack, *status));
    return 0;
}

int TFlashWrRXCont::IdCodeCheck(const std::array<uint8_t, 16>& idCode) {
    // The span marks the 16 code bytes, which start at offset 2 behind the command and the size,
    // as secret.
    SendBootFrame(BootFrame(boot::cmd::kIdCodeCheck, idCode), SecretSpan{2, idCode.size()});
    return WaitAck(Cpu().idCodeAck, timeouts::kBootReplyMs);
}

int TFlashWrRXCont::UserAreaProgrammingSelection() {
    return SimpleCommand(boot::cmd::kUserAreaProgramming, boot::kAck);
}

int TFlashWrRXCont::Program256Bytes(uint32_t address, std::span<const uint8_t> data) {
    SendBootFrame(Program256Frame(address, data));
    return WaitAck(boot::kAck, timeouts::kBootReplyMs);
}

int TFlashWrRXCont::ErasureSelection() {
    return SimpleCommand(boot::cmd::kErasureSelection, boot::kAck);
}

// Block 0xFF is no real block but closes an erase sequence.
int TFlashWrRXCont::BlockErasure(uint8_t block) {
    const uint8_t data[] = {block};
    SendBootFrame(BootFrame(boot::cmd::kBlockErasure, data));
    return WaitAck(boot::kAck, timeouts::kBootReplyMs);
}

// The address goes out highest byte first, so 0xFFFFB800 is sent as FF FF B8 00. Address
// 0xFFFFFFFF closes the sequence, as block 0xFF does in BlockErasure.
int TFlashWrRXCont::BlockErasureByAddress(uint32_t address) {
    std::vector<uint8_t> data;
    AppendBigEndian32(data, address);
    SendBootFrame(BootFrame(boot::cmd::kBlockErasureByAddress, data));
    return WaitAck(boot::kAck, timeouts::kBootReplyMs);
}

int TFlashWrRXCont::MemoryRead(uint8_t area, uint32_t start, uint32_t size, bool alternateCode,
                               size_t* totalLength) {
    SendBootFrame(MemoryReadFrame(area, start, size, alternateCode));
    return ReadLongReply(boot::reply::kMemoryRead, timeouts::kMemoryReadMs, totalLength);
}

// A 0 can simply mean that the ROM is not blank, since the chip reports that with an error
// response; it need not mean that the link failed.
int TFlashWrRXCont::UserAreaBlankCheck() {
    return SimpleCommand(boot::cmd::kUserAreaBlankCheck, boot::kAck);
}
