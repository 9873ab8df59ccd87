// The user boot area and lock-bit commands of the command menu.
#include "writer/boot/boot_decoders.h"
#include "writer/boot/boot_frame.h"
#include "writer/boot/boot_protocol.h"

using namespace boot;

bool BootProtocol::UserBootAreaProgrammingSelection() {
    return SimpleCommand(cmd::kUserBootAreaProgramming);
}
bool BootProtocol::UserBootAreaBlankCheck() {
    return SimpleCommand(cmd::kUserBootAreaBlankCheck);
}
bool BootProtocol::LockBitEnable() {
    return SimpleCommand(cmd::kLockBitEnable);
}
bool BootProtocol::LockBitDisable() {
    return SimpleCommand(cmd::kLockBitDisable);
}

bool BootProtocol::ReadLockBitStatus(uint32_t address, uint8_t* status) {
    SendBootFrame(LockBitFrame(cmd::kReadLockBitStatus, address));
    return WaitLockBitReply(BootCommand(cmd::kReadLockBitStatus).timeoutMs, status);
}

bool BootProtocol::LockBitProgram(uint32_t address) {
    return SendFrameForAck(LockBitFrame(cmd::kLockBitProgram, address), kAck,
                           BootCommand(cmd::kLockBitProgram).timeoutMs);
}

bool BootProtocol::WaitLockBitReply(uint32_t ms, uint8_t* status) {
    if (!link_.WaitForBytes(ms, 1)) return false;
    *status = link_.RxGetByte();
    if (*status != reply::kLockBitStatusError) return true;
    if (!link_.KeepWaitingUntil(ms, [this] { return link_.RxAvailable() >= 1; })) return false;
    *status = link_.RxGetByte();
    log_.Add(ErrorCodeLine(*status), false);
    return false;
}
