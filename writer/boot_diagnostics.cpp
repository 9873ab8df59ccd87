// Diagnostic inquiries, sum checks, user boot area and lock-bit commands of the command menu.
#include "writer/boot_decoders.h"
#include "writer/boot_frame.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/timeouts.h"

using namespace boot;

#define VK6_INQUIRY(Name, command, replyCode)                                       \
    int TFlashWrRXCont::Name(size_t* totalLength, std::span<uint8_t> buffer) {      \
        return InquiryCommand(cmd::command, reply::replyCode, totalLength, buffer); \
    }

VK6_INQUIRY(SupportedDeviceInquiry, kSupportedDevice, kSupportedDevice)
VK6_INQUIRY(MultiplicationRatioInquiry, kMultiplicationRatio, kMultiplicationRatio)
VK6_INQUIRY(OperatingFrequencyInquiry, kOperatingFrequency, kOperatingFrequency)
VK6_INQUIRY(UserBootAreaInfoInquiry, kUserBootAreaInfo, kUserBootAreaInfo)
VK6_INQUIRY(UserAreaInfoInquiry, kUserAreaInfo, kUserAreaInfo)
VK6_INQUIRY(EraseBlockInfoInquiry, kEraseBlockInfo, kEraseBlockInfo)
VK6_INQUIRY(ProgrammingSizeInquiry, kProgrammingSize, kProgrammingSize)
VK6_INQUIRY(DataAreaAvailabilityInquiry, kDataAreaAvailability, kDataAreaAvailability)
VK6_INQUIRY(DataAreaInfoInquiry, kDataAreaInfo, kDataAreaInfo)
VK6_INQUIRY(BootProgramStatusInquiry, kBootProgramStatus, kBootProgramStatus)
VK6_INQUIRY(UserBootAreaSumCheck, kUserBootAreaSumCheck, kUserBootAreaSumCheck)
VK6_INQUIRY(UserAreaSumCheck, kUserAreaSumCheck, kUserAreaSumCheck)
VK6_INQUIRY(DataAreaSumCheck, kDataAreaSumCheck, kDataAreaSumCheck)
#undef VK6_INQUIRY

int TFlashWrRXCont::UserBootAreaProgrammingSelection() {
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

int TFlashWrRXCont::ReadLockBitStatus(uint32_t address, uint8_t* status) {
    SendBootFrame(LockBitFrame(cmd::kReadLockBitStatus, address));
    return WaitLockBitReply(timeouts::kBootReplyMs, status);
}

int TFlashWrRXCont::LockBitProgram(uint32_t address) {
    SendBootFrame(LockBitFrame(cmd::kLockBitProgram, address));
    return WaitAck(kAck, timeouts::kBootReplyMs);
}

int TFlashWrRXCont::WaitLockBitReply(uint32_t ms, uint8_t* status) {
    if (!WaitForBytes(ms, 1)) return 0;
    *status = RxGetByte();
    if (*status != reply::kLockBitStatusError) return 1;
    if (!KeepWaitingUntil(ms, [this] { return RxAvailable() >= 1; })) return 0;
    *status = RxGetByte();
    AddLog(ErrorCodeLine(*status), false);
    return 0;
}
