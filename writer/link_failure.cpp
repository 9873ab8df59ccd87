#include "writer/link_failure.h"

#include <array>

#include "writer/boot/boot_decoders.h"
#include "writer/boot/boot_frame.h"
#include "writer/hex_dump.h"

// The tokens are plain literals outside the translation marks, so they read the same in every
// language, and the pointer returned stays valid for the whole run.
const char* LinkFailureToken(LinkFailureKind kind) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new kind that has no token yet.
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
    // Reached only by a value that matches no enumerator; it gives the same empty token as None.
    return "";
}

// `ms` is the wait as the caller states it; nothing is measured here.
DetailText TimeoutDetail(const DetailText& what, uint32_t ms) {
    return DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1 の応答が %2 ms 以内にありません"))
        .Arg(what)
        .Arg(ms);
}

// The code appears twice, as hex digits and as the name BootErrorName gives for it, so the raw
// byte is there to look up whatever the name says.
DetailText ErrorResponseDetail(const DetailText& what, uint8_t code) {
    return DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1 にエラー 0x%2 (%3) が返りました"))
        .Arg(what)
        .Arg(HexDigits(code, 2))
        .Arg(BootErrorName(code));
}

// The text names the received byte before the expected one, the reverse of the parameter order.
// With expected 0x06 and got 0x15 it says that 0x15 came back and 0x06 was expected. Both are
// uint8_t, so a swapped call or a swapped Arg compiles without complaint.
DetailText WrongAnswerDetail(const DetailText& what, uint8_t expected, uint8_t got) {
    return DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1 に 0x%2 が返りました (期待値 0x%3)"))
        .Arg(what)
        .Arg(HexDigits(got, 2))
        .Arg(HexDigits(expected, 2));
}
