// Boot commands of the update path: one operation per command byte.
#include "writer/boot/boot_frame.h"
#include "writer/boot/boot_protocol.h"
#include "writer/timeouts.h"

bool BootProtocol::DeviceSelection(const std::array<uint8_t, 4>& deviceCode) {
    return SendFrameForAck(BootFrame(boot::cmd::kDeviceSelection, deviceCode), Cpu().deviceSelectionAck,
                           BootCommand(boot::cmd::kDeviceSelection).timeoutMs);
}

bool BootProtocol::ClockModeSelection(uint8_t mode) {
    const uint8_t data[] = {mode};
    return SendFrameForAck(BootFrame(boot::cmd::kClockModeSelection, data), boot::kAck,
                           BootCommand(boot::cmd::kClockModeSelection).timeoutMs);
}

bool BootProtocol::NewBitRateSelection(uint16_t rate100, uint16_t frequency100, uint8_t ratio1,
                                       uint8_t ratio2) {
    return ChangeBitRate(rate100, frequency100, ratio1, ratio2) == BitRateChange::Confirmed;
}

BitRateChange BootProtocol::ChangeBitRate(uint16_t rate100, uint16_t frequency100, uint8_t ratio1,
                                          uint8_t ratio2) {
    const bool acknowledged = SendFrameForAck(NewBitRateFrame(rate100, frequency100, ratio1, ratio2),
                                              boot::kAck, BootCommand(boot::cmd::kNewBitRate).timeoutMs);
    clock_.SleepMs(timeouts::kNewBitRatePauseMs);  // the target switches its own speed meanwhile
    if (!acknowledged)
        return link_.LastFailure().kind == LinkFailureKind::ErrorResponse ? BitRateChange::Refused
                                                                          : BitRateChange::NoAnswer;
    // Reopen the same port at the new speed; a failed reopen shows its message and the
    // confirmation below then times out.
    link_.ClosePort();
    link_.OpenPortAt(static_cast<uint8_t>(link_.PortNumber()), int32_t{rate100} * 100);
    return SimpleCommand(boot::kAck) ? BitRateChange::Confirmed : BitRateChange::Unconfirmed;
}

bool BootProtocol::ProgramEraseStateTransition(uint8_t* status) {
    *status = 0;
    const uint8_t command = boot::cmd::kProgramEraseTransition;
    SendBootFrame({&command, 1});
    if (!link_.WaitForBytes(BootCommand(command).timeoutMs, 1)) return false;
    *status = link_.RxGetByte();
    if (*status == boot::kIdProtected) return true;
    const uint8_t ack = Cpu().transitionAck;
    if (*status == ack) return true;
    link_.NoteFailure(LinkFailureKind::WrongAnswer, WrongAnswerDetail(link_.ExchangeName(), ack, *status));
    return false;
}

bool BootProtocol::IdCodeCheck(const std::array<uint8_t, 16>& idCode) {
    return SendFrameForAck(BootFrame(boot::cmd::kIdCodeCheck, idCode), Cpu().idCodeAck,
                           BootCommand(boot::cmd::kIdCodeCheck).timeoutMs, SecretSpan{2, idCode.size()});
}

bool BootProtocol::UserAreaProgrammingSelection() {
    return SimpleCommand(boot::cmd::kUserAreaProgramming);
}

bool BootProtocol::Program256Bytes(uint32_t address, std::span<const uint8_t> data) {
    return SendFrameForAck(Program256Frame(address, data), boot::kAck,
                           BootCommand(boot::cmd::kProgram256).timeoutMs);
}

bool BootProtocol::ErasureSelection() {
    return SimpleCommand(boot::cmd::kErasureSelection);
}

bool BootProtocol::BlockErasure(uint8_t block) {
    const uint8_t data[] = {block};
    return SendFrameForAck(BootFrame(boot::cmd::kBlockErasure, data), boot::kAck,
                           BootCommand(boot::cmd::kBlockErasure).timeoutMs);
}

bool BootProtocol::BlockErasureByAddress(uint32_t address) {
    std::vector<uint8_t> data;
    AppendBigEndian32(data, address);
    return SendFrameForAck(BootFrame(boot::cmd::kBlockErasureByAddress, data), boot::kAck,
                           BootCommand(boot::cmd::kBlockErasureByAddress).timeoutMs);
}

bool BootProtocol::MemoryRead(uint8_t area, uint32_t start, uint32_t size, bool alternateCode,
                              size_t* totalLength) {
    const auto frame = MemoryReadFrame(area, start, size, alternateCode);
    const BootCommandInfo& row = BootCommand(frame[0]);
    return SendResendingOnChecksumError(frame, {},
                                        [&] { return ReadLongReply(row.reply, row.timeoutMs, totalLength); });
}

bool BootProtocol::UserAreaBlankCheck() {
    return SimpleCommand(boot::cmd::kUserAreaBlankCheck);
}

bool BootProtocol::ReadModuleChecksum(uint16_t* value) {
    const uint8_t command = boot::cmd::kChecksum;
    const BootCommandInfo& row = BootCommand(command);
    SendBootFrame({&command, 1});
    if (!link_.WaitForBytes(row.timeoutMs, 3)) {
        answer_ = {link_.RxAvailable() == 0 ? BootAnswer::Kind::Missing : BootAnswer::Kind::Damaged};
        return false;
    }
    if (const uint8_t got = link_.RxGetByte(); got != row.reply) {
        answer_ = {BootAnswer::Kind::Damaged};
        link_.NoteFailure(LinkFailureKind::WrongAnswer,
                          WrongAnswerDetail(link_.ExchangeName(), row.reply, got));
        return false;
    }
    answer_ = {BootAnswer::Kind::Good};
    const uint16_t high = link_.RxGetByte();
    *value = static_cast<uint16_t>((high << 8) | link_.RxGetByte());
    log_.Add(QStringLiteral("CRC Data: 0x") + HexDigits(*value, 4), false);
    return true;
}

void BootProtocol::Restart() {
    const uint8_t command = boot::cmd::kRestart;
    const BootCommandInfo& row = BootCommand(command);
    SendBootFrame({&command, 1});
    (void)WaitAck(row.reply, row.timeoutMs);  // the outcome does not decide the update
}
