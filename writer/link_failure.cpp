/*
 * Puts a failed exchange into words: fixed tokens for the kind of failure, and detail texts with
 * the bytes or times filled in. BootCommandName yields a DetailText, which fits the `what`
 * argument of the three detail functions, so a command's name can be nested in a longer sentence.
 * No state is kept; each result depends on the arguments alone. QT_TRANSLATE_NOOP returns its
 * literal unchanged and only marks it for extraction, so the DetailText objects here are built
 * from the Japanese source.
 */
#include "writer/link_failure.h"

#include <array>

#include "writer/boot_decoders.h"
#include "writer/boot_frame.h"
#include "writer/hex_dump.h"

namespace {

// One row of the name table, whose length is written out by hand. A row beyond that length does
// not compile, but a length greater than the rows leaves zeroed entries: command 0 with a null
// name, which a lookup of byte 0x00 would then match. Change the number together with the rows.
struct CommandName {
    uint8_t command;
    const char* name;
};

// The commands the update and the command menu send; others are named by their byte alone. The names are
// the boot menu's, translated where shown.
constexpr std::array<CommandName, 28> kCommandNames = {{
    {boot::kAck, QT_TRANSLATE_NOOP("LinkFailure", "新ビットレート確認")},
    {boot::cmd::kDeviceSelection, QT_TRANSLATE_NOOP("LinkFailure", "デバイス選択")},
    {boot::cmd::kClockModeSelection, QT_TRANSLATE_NOOP("LinkFailure", "クロックモード選択")},
    {boot::cmd::kSupportedDevice, QT_TRANSLATE_NOOP("LinkFailure", "サポートデバイス問い合わせ")},
    {boot::cmd::kClockModeInquiry, QT_TRANSLATE_NOOP("LinkFailure", "クロックモード問い合わせ")},
    {boot::cmd::kMultiplicationRatio, QT_TRANSLATE_NOOP("LinkFailure", "逓倍比問い合わせ")},
    {boot::cmd::kOperatingFrequency, QT_TRANSLATE_NOOP("LinkFailure", "動作周波数問い合わせ")},
    {boot::cmd::kUserBootAreaInfo, QT_TRANSLATE_NOOP("LinkFailure", "ユーザブート領域情報問い合わせ")},
    {boot::cmd::kUserAreaInfo, QT_TRANSLATE_NOOP("LinkFailure", "ユーザ領域情報問い合わせ")},
    {boot::cmd::kEraseBlockInfo, QT_TRANSLATE_NOOP("LinkFailure", "消去ブロック情報問い合わせ")},
    {boot::cmd::kProgrammingSize, QT_TRANSLATE_NOOP("LinkFailure", "書き込みサイズ問い合わせ")},
    {boot::cmd::kDataAreaAvailability, QT_TRANSLATE_NOOP("LinkFailure", "データ領域有無問い合わせ")},
    {boot::cmd::kDataAreaInfo, QT_TRANSLATE_NOOP("LinkFailure", "データ領域情報問い合わせ")},
    {boot::cmd::kNewBitRate, QT_TRANSLATE_NOOP("LinkFailure", "新ビットレート選択")},
    {boot::cmd::kProgramEraseTransition, QT_TRANSLATE_NOOP("LinkFailure", "書き込み消去ステータス遷移")},
    {boot::cmd::kUserBootAreaProgramming, QT_TRANSLATE_NOOP("LinkFailure", "ユーザブート領域書き込み選択")},
    {boot::cmd::kUserAreaProgramming, QT_TRANSLATE_NOOP("LinkFailure", "ユーザ領域書き込み選択")},
    {boot::cmd::kErasureSelection, QT_TRANSLATE_NOOP("LinkFailure", "消去選択")},
    {boot::cmd::kUserBootAreaSumCheck, QT_TRANSLATE_NOOP("LinkFailure", "ユーザブート領域サムチェック")},
    {boot::cmd::kUserAreaSumCheck, QT_TRANSLATE_NOOP("LinkFailure", "ユーザ領域サムチェック")},
    {boot::cmd::kUserAreaBlankCheck, QT_TRANSLATE_NOOP("LinkFailure", "ユーザ領域ブランクチェック")},
    {boot::cmd::kBootProgramStatus, QT_TRANSLATE_NOOP("LinkFailure", "ブートプログラムステータス問い合わせ")},
    {boot::cmd::kProgram256, QT_TRANSLATE_NOOP("LinkFailure", "256バイト書き込み")},
    {boot::cmd::kMemoryRead, QT_TRANSLATE_NOOP("LinkFailure", "メモリリード")},
    {boot::cmd::kBlockErasure, QT_TRANSLATE_NOOP("LinkFailure", "ブロック消去")},
    {boot::cmd::kBlockErasureByAddress, QT_TRANSLATE_NOOP("LinkFailure", "アドレス指定ブロック消去")},
    {boot::cmd::kIdCodeCheck, QT_TRANSLATE_NOOP("LinkFailure", "ID コードチェック")},
    {boot::cmd::kDataAreaSumCheck, QT_TRANSLATE_NOOP("LinkFailure", "データ領域サムチェック")},
}};

}  // namespace

DetailText BootCommandName(uint8_t command) {
    // A linear search in which the first matching row wins, so a second row for the same byte
    // would never be reached. The name goes in as a DetailText of its own, not as finished text,
    // which keeps it translatable inside the outer pattern.
    for (const auto& entry : kCommandNames)
        if (entry.command == command)
            return DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1 (0x%2)"))
                .Arg(DetailText(entry.name))
                .Arg(HexDigits(command, 2));
    // A byte without a row still gets a usable text made of its hex digits.
    return DetailText(QT_TRANSLATE_NOOP("LinkFailure", "コマンド 0x%1")).Arg(HexDigits(command, 2));
}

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
