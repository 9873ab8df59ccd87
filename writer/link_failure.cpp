#include "writer/link_failure.h"

#include <array>

#include "writer/boot_decoders.h"
#include "writer/boot_frame.h"
#include "writer/hex_dump.h"

namespace {

struct CommandName {
    uint8_t command;
    const char* name;
};

// The commands the update and the command menu send; others are named by their byte alone.
constexpr std::array<CommandName, 28> kCommandNames = {{
    {boot::kAck, "new bit-rate confirmation"},
    {boot::cmd::kDeviceSelection, "device selection"},
    {boot::cmd::kClockModeSelection, "clock-mode selection"},
    {boot::cmd::kSupportedDevice, "supported-device inquiry"},
    {boot::cmd::kClockModeInquiry, "clock-mode inquiry"},
    {boot::cmd::kMultiplicationRatio, "multiplication-ratio inquiry"},
    {boot::cmd::kOperatingFrequency, "operating-frequency inquiry"},
    {boot::cmd::kUserBootAreaInfo, "user-boot-area inquiry"},
    {boot::cmd::kUserAreaInfo, "user-area inquiry"},
    {boot::cmd::kEraseBlockInfo, "erase-block inquiry"},
    {boot::cmd::kProgrammingSize, "programming-size inquiry"},
    {boot::cmd::kDataAreaAvailability, "data-area availability inquiry"},
    {boot::cmd::kDataAreaInfo, "data-area inquiry"},
    {boot::cmd::kNewBitRate, "new bit-rate selection"},
    {boot::cmd::kProgramEraseTransition, "program/erase transition"},
    {boot::cmd::kUserBootAreaProgramming, "user-boot-area programming selection"},
    {boot::cmd::kUserAreaProgramming, "user-area programming selection"},
    {boot::cmd::kErasureSelection, "erasure selection"},
    {boot::cmd::kUserBootAreaSumCheck, "user-boot-area sum check"},
    {boot::cmd::kUserAreaSumCheck, "user-area sum check"},
    {boot::cmd::kUserAreaBlankCheck, "user-area blank check"},
    {boot::cmd::kBootProgramStatus, "boot-program status inquiry"},
    {boot::cmd::kProgram256, "program 256 bytes"},
    {boot::cmd::kMemoryRead, "memory read"},
    {boot::cmd::kBlockErasure, "block erasure"},
    {boot::cmd::kBlockErasureByAddress, "block erasure by address"},
    {boot::cmd::kIdCodeCheck, "ID code check"},
    {boot::cmd::kDataAreaSumCheck, "data-area sum check"},
}};

}  // namespace

QString BootCommandName(uint8_t command) {
    for (const auto& entry : kCommandNames)
        if (entry.command == command)
            return QStringLiteral("%1 (0x%2)").arg(QLatin1String(entry.name), HexDigits(command, 2));
    return QStringLiteral("command 0x%1").arg(HexDigits(command, 2));
}

const char* LinkFailureToken(LinkFailureKind kind) {
    switch (kind) {
        case LinkFailureKind::None:
            return "";
        case LinkFailureKind::Timeout:
            return "timeout";
        case LinkFailureKind::ErrorResponse:
            return "error-response";
        case LinkFailureKind::WrongAnswer:
            return "wrong-answer";
        case LinkFailureKind::BadChecksum:
            return "bad-checksum";
        case LinkFailureKind::Refused:
            return "refused";
        case LinkFailureKind::PortLost:
            return "port-lost";
        case LinkFailureKind::PortOpen:
            return "port-open";
        case LinkFailureKind::CrcMismatch:
            return "crc-mismatch";
        case LinkFailureKind::SumMismatch:
            return "sum-mismatch";
        case LinkFailureKind::ReadbackMismatch:
            return "readback-mismatch";
        case LinkFailureKind::VersionMismatch:
            return "version-mismatch";
        case LinkFailureKind::StepFailed:
            return "step-failed";
        case LinkFailureKind::BackupMismatch:
            return "backup-mismatch";
    }
    return "";
}

QString TimeoutDetail(const QString& what, uint32_t ms) {
    return QStringLiteral("no reply to %1 within %2 ms").arg(what).arg(ms);
}

QString ErrorResponseDetail(const QString& what, uint8_t code) {
    return QStringLiteral("%1 answered error 0x%2 (%3)").arg(what, HexDigits(code, 2), BootErrorText(code));
}

QString WrongAnswerDetail(const QString& what, uint8_t expected, uint8_t got) {
    return QStringLiteral("%1 answered 0x%2, expected 0x%3")
        .arg(what, HexDigits(got, 2), HexDigits(expected, 2));
}
