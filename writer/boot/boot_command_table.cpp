#include "writer/boot/boot_command_table.h"

#include <QCoreApplication>
#include <array>
#include <cstdlib>

#include "writer/boot/boot_frame.h"
#include "writer/hex_dump.h"
#include "writer/timeouts.h"

namespace {

using namespace boot;
constexpr uint32_t kReply = timeouts::kBootReplyMs;

constexpr BootCommandInfo Acked(uint8_t command, const char* name) {
    return {command, kAck, 0, kReply, name};
}
constexpr BootCommandInfo Inquiry(uint8_t command, uint8_t reply, const char* name) {
    return {command, reply, 1, kReply, name};
}

// The names are the boot menu's, translated where shown.
constexpr std::array kCommands = {
    Acked(kAck, QT_TRANSLATE_NOOP("LinkFailure", "新ビットレート確認")),
    Acked(cmd::kDeviceSelection, QT_TRANSLATE_NOOP("LinkFailure", "デバイス選択")),
    Acked(cmd::kClockModeSelection, QT_TRANSLATE_NOOP("LinkFailure", "クロックモード選択")),
    Inquiry(cmd::kSupportedDevice, reply::kSupportedDevice,
            QT_TRANSLATE_NOOP("LinkFailure", "サポートデバイス問い合わせ")),
    Inquiry(cmd::kClockModeInquiry, reply::kClockModeInquiry,
            QT_TRANSLATE_NOOP("LinkFailure", "クロックモード問い合わせ")),
    Inquiry(cmd::kMultiplicationRatio, reply::kMultiplicationRatio,
            QT_TRANSLATE_NOOP("LinkFailure", "逓倍比問い合わせ")),
    Inquiry(cmd::kOperatingFrequency, reply::kOperatingFrequency,
            QT_TRANSLATE_NOOP("LinkFailure", "動作周波数問い合わせ")),
    Inquiry(cmd::kUserBootAreaInfo, reply::kUserBootAreaInfo,
            QT_TRANSLATE_NOOP("LinkFailure", "ユーザブート領域情報問い合わせ")),
    Inquiry(cmd::kUserAreaInfo, reply::kUserAreaInfo,
            QT_TRANSLATE_NOOP("LinkFailure", "ユーザ領域情報問い合わせ")),
    Inquiry(cmd::kEraseBlockInfo, reply::kEraseBlockInfo,
            QT_TRANSLATE_NOOP("LinkFailure", "消去ブロック情報問い合わせ")),
    Inquiry(cmd::kProgrammingSize, reply::kProgrammingSize,
            QT_TRANSLATE_NOOP("LinkFailure", "書き込みサイズ問い合わせ")),
    Inquiry(cmd::kDataAreaAvailability, reply::kDataAreaAvailability,
            QT_TRANSLATE_NOOP("LinkFailure", "データ領域有無問い合わせ")),
    Inquiry(cmd::kDataAreaInfo, reply::kDataAreaInfo,
            QT_TRANSLATE_NOOP("LinkFailure", "データ領域情報問い合わせ")),
    Acked(cmd::kNewBitRate, QT_TRANSLATE_NOOP("LinkFailure", "新ビットレート選択")),
    // Answered by the CPU kind's acknowledgement, or by 0x16 when the ID code protection is on.
    Acked(cmd::kProgramEraseTransition, QT_TRANSLATE_NOOP("LinkFailure", "書き込み消去ステータス遷移")),
    Acked(cmd::kUserBootAreaProgramming, QT_TRANSLATE_NOOP("LinkFailure", "ユーザブート領域書き込み選択")),
    Acked(cmd::kUserAreaProgramming, QT_TRANSLATE_NOOP("LinkFailure", "ユーザ領域書き込み選択")),
    Acked(cmd::kErasureSelection, QT_TRANSLATE_NOOP("LinkFailure", "消去選択")),
    Inquiry(cmd::kUserBootAreaSumCheck, reply::kUserBootAreaSumCheck,
            QT_TRANSLATE_NOOP("LinkFailure", "ユーザブート領域サムチェック")),
    Inquiry(cmd::kUserAreaSumCheck, reply::kUserAreaSumCheck,
            QT_TRANSLATE_NOOP("LinkFailure", "ユーザ領域サムチェック")),
    Acked(cmd::kUserBootAreaBlankCheck, QT_TRANSLATE_NOOP("LinkFailure", "ユーザブート領域ブランクチェック")),
    Acked(cmd::kUserAreaBlankCheck, QT_TRANSLATE_NOOP("LinkFailure", "ユーザ領域ブランクチェック")),
    Inquiry(cmd::kBootProgramStatus, reply::kBootProgramStatus,
            QT_TRANSLATE_NOOP("LinkFailure", "ブートプログラムステータス問い合わせ")),
    Acked(cmd::kProgram256, QT_TRANSLATE_NOOP("LinkFailure", "256バイト書き込み")),
    BootCommandInfo{cmd::kMemoryRead, reply::kMemoryRead, 4, timeouts::kMemoryReadMs,
                    QT_TRANSLATE_NOOP("LinkFailure", "メモリリード")},
    // The memory read under the alternate ID code: the same read, the same reply.
    BootCommandInfo{cmd::kMemoryReadAlternate, reply::kMemoryRead, 4, timeouts::kMemoryReadMs,
                    QT_TRANSLATE_NOOP("LinkFailure", "メモリリード (別コード)")},
    Acked(cmd::kBlockErasure, QT_TRANSLATE_NOOP("LinkFailure", "ブロック消去")),
    Acked(cmd::kBlockErasureByAddress, QT_TRANSLATE_NOOP("LinkFailure", "アドレス指定ブロック消去")),
    Acked(cmd::kIdCodeCheck, QT_TRANSLATE_NOOP("LinkFailure", "ID コードチェック")),
    Inquiry(cmd::kDataAreaSumCheck, reply::kDataAreaSumCheck,
            QT_TRANSLATE_NOOP("LinkFailure", "データ領域サムチェック")),
    // Answered by the status byte, or by 0xF1 and an error code.
    BootCommandInfo{cmd::kReadLockBitStatus, 0x00, 0, kReply,
                    QT_TRANSLATE_NOOP("LinkFailure", "リードロックビットステータス")},
    Acked(cmd::kLockBitDisable, QT_TRANSLATE_NOOP("LinkFailure", "ロックビット無効")),
    Acked(cmd::kLockBitProgram, QT_TRANSLATE_NOOP("LinkFailure", "ロックビットプログラム")),
    Acked(cmd::kLockBitEnable, QT_TRANSLATE_NOOP("LinkFailure", "ロックビット有効")),
    BootCommandInfo{cmd::kChecksum, cmd::kChecksum, 0, timeouts::kChecksumReplyMs,
                    QT_TRANSLATE_NOOP("LinkFailure", "チェックサム要求")},
    BootCommandInfo{cmd::kRestart, cmd::kRestart, 0, timeouts::kRestartReplyMs,
                    QT_TRANSLATE_NOOP("LinkFailure", "リスタート")},
};

constexpr bool EveryCommandOnce() {
    for (size_t i = 0; i < kCommands.size(); ++i)
        for (size_t j = i + 1; j < kCommands.size(); ++j)
            if (kCommands[i].command == kCommands[j].command) return false;
    return true;
}
static_assert(EveryCommandOnce(), "a command byte has two rows");

}  // namespace

std::span<const BootCommandInfo> BootCommands() {
    return kCommands;
}

const BootCommandInfo* FindBootCommand(uint8_t command) {
    for (const BootCommandInfo& row : kCommands)
        if (row.command == command) return &row;
    return nullptr;
}

const BootCommandInfo& BootCommand(uint8_t command) {
    const BootCommandInfo* row = FindBootCommand(command);
    if (row == nullptr) std::abort();  // a command the tool sends without a row: a defect of this table
    return *row;
}

DetailText BootCommandName(uint8_t command) {
    if (const BootCommandInfo* row = FindBootCommand(command))
        return DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1 (0x%2)"))
            .Arg(DetailText(row->name))
            .Arg(HexDigits(command, 2));
    return DetailText(QT_TRANSLATE_NOOP("LinkFailure", "コマンド 0x%1")).Arg(HexDigits(command, 2));
}
