// Diagnostic inquiries, sum checks, user boot area and lock-bit commands of the command menu.
#include "writer/boot_decoders.h"
#include "writer/boot_frame.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/timeouts.h"

using namespace boot;

// Each inquiry is its command byte alone, answered by its reply code, size, data and checksum.
int TFlashWrRXCont::SupportedDeviceInquiry(size_t* totalLength, std::span<uint8_t> buffer) {
    // The result is 1 only if the reply code, the announced size and the checksum all hold.
    // totalLength, the length of the whole frame, is written before the checksum test, so use it
    // and the buffer only after a result of 1.
    return InquiryCommand(cmd::kSupportedDevice, reply::kSupportedDevice, totalLength, buffer);
}

int TFlashWrRXCont::MultiplicationRatioInquiry(size_t* totalLength, std::span<uint8_t> buffer) {
    return InquiryCommand(cmd::kMultiplicationRatio, reply::kMultiplicationRatio, totalLength, buffer);
}

int TFlashWrRXCont::OperatingFrequencyInquiry(size_t* totalLength, std::span<uint8_t> buffer) {
    return InquiryCommand(cmd::kOperatingFrequency, reply::kOperatingFrequency, totalLength, buffer);
}

int TFlashWrRXCont::UserBootAreaInfoInquiry(size_t* totalLength, std::span<uint8_t> buffer) {
    return InquiryCommand(cmd::kUserBootAreaInfo, reply::kUserBootAreaInfo, totalLength, buffer);
}

int TFlashWrRXCont::UserAreaInfoInquiry(size_t* totalLength, std::span<uint8_t> buffer) {
    return InquiryCommand(cmd::kUserAreaInfo, reply::kUserAreaInfo, totalLength, buffer);
}

int TFlashWrRXCont::EraseBlockInfoInquiry(size_t* totalLength, std::span<uint8_t> buffer) {
    return InquiryCommand(cmd::kEraseBlockInfo, reply::kEraseBlockInfo, totalLength, buffer);
}

int TFlashWrRXCont::ProgrammingSizeInquiry(size_t* totalLength, std::span<uint8_t> buffer) {
    return InquiryCommand(cmd::kProgrammingSize, reply::kProgrammingSize, totalLength, buffer);
}

int TFlashWrRXCont::DataAreaAvailabilityInquiry(size_t* totalLength, std::span<uint8_t> buffer) {
    return InquiryCommand(cmd::kDataAreaAvailability, reply::kDataAreaAvailability, totalLength, buffer);
}

int TFlashWrRXCont::DataAreaInfoInquiry(size_t* totalLength, std::span<uint8_t> buffer) {
    return InquiryCommand(cmd::kDataAreaInfo, reply::kDataAreaInfo, totalLength, buffer);
}

int TFlashWrRXCont::BootProgramStatusInquiry(size_t* totalLength, std::span<uint8_t> buffer) {
    return InquiryCommand(cmd::kBootProgramStatus, reply::kBootProgramStatus, totalLength, buffer);
}

int TFlashWrRXCont::UserBootAreaSumCheck(size_t* totalLength, std::span<uint8_t> buffer) {
    // The sum checks wait under the same reply timeout as the other inquiries and return the sum
    // as four data bytes, which DecodeSum reads.
    return InquiryCommand(cmd::kUserBootAreaSumCheck, reply::kUserBootAreaSumCheck, totalLength, buffer);
}

int TFlashWrRXCont::UserAreaSumCheck(size_t* totalLength, std::span<uint8_t> buffer) {
    return InquiryCommand(cmd::kUserAreaSumCheck, reply::kUserAreaSumCheck, totalLength, buffer);
}

int TFlashWrRXCont::DataAreaSumCheck(size_t* totalLength, std::span<uint8_t> buffer) {
    // The reply code here is 0x71, the value that as a command asks for the lock-bit status. The
    // two don't clash, since one is received and the other sent.
    return InquiryCommand(cmd::kDataAreaSumCheck, reply::kDataAreaSumCheck, totalLength, buffer);
}

int TFlashWrRXCont::UserBootAreaProgrammingSelection() {
    // No data comes back, so the acknowledgement byte is the whole answer. Anything else makes
    // WaitAck read a second byte as the error code, log it and return 0.
    return SimpleCommand(cmd::kUserBootAreaProgramming, kAck);
}
int TFlashWrRXCont::UserBootAreaBlankCheck() {
    return SimpleCommand(cmd::kUserBootAreaBlankCheck, kAck);
}
int TFlashWrRXCont::LockBitEnable() {
    return SimpleCommand(cmd::kLockBitEnable, kAck);
}
int TFlashWrRXCont::LockBitDisable() {
    return SimpleCommand(cmd::kLockBitDisable, kAck);
}

// The answer is one bare byte whose value is not known beforehand, so neither WaitAck nor the
// sized reply reader fits and WaitLockBitReply takes it.
int TFlashWrRXCont::ReadLockBitStatus(uint32_t address, uint8_t* status) {
    SendBootFrame(LockBitFrame(cmd::kReadLockBitStatus, address));
    return WaitLockBitReply(timeouts::kBootReplyMs, status);
}

int TFlashWrRXCont::LockBitProgram(uint32_t address) {
    // Only address bits 23-0 go into the frame: 0xFFFEFFFF is sent as FE FF FF.
    SendBootFrame(LockBitFrame(cmd::kLockBitProgram, address));
    return WaitAck(kAck, timeouts::kBootReplyMs);
}

// Returns 1 with the lock-bit status in *status. On an error response it returns 0 and *status
// holds the error code instead: F1 2A leaves 0x2A there and logs that code. Callers must therefore
// look at the result before the status.
int TFlashWrRXCont::WaitLockBitReply(uint32_t ms, uint8_t* status) {
    if (!WaitForBytes(ms, 1)) return 0;
    *status = RxGetByte();
    // Every value but 0xF1 is accepted as a status; its bits are left to DecodeLockBitStatus.
    if (*status != reply::kLockBitStatusError) return 1;
    // The error code may arrive later than the 0xF1 before it. If it does not come in time,
    // *status still holds 0xF1.
    if (!KeepWaitingUntil(ms, [this] { return RxAvailable() >= 1; })) return 0;
    *status = RxGetByte();
    AddLog(ErrorCodeLine(*status), false);
    return 0;
}
