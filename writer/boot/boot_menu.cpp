#include "writer/boot/boot_menu.h"

#include <QCoreApplication>
#include <array>
#include <iterator>

#include "writer/boot/boot_decoders.h"
#include "writer/boot/frame_values.h"
#include "writer/flash_wr_rx_cont.h"

namespace {

using Item = BootMenuItem;
using C = TFlashWrRXCont;
using Inquiry = uint8_t;  // the inquiry's command byte (a row of boot_command_table.cpp)
using Decoder = QStringList (*)(std::span<const uint8_t>);
using Send = bool (*)(C&);

constexpr uint32_t kLockBitAddress = 0xFFFEFFFFu;
constexpr uint32_t kMemoryReadStart = 0xFFFA0000u;
constexpr uint32_t kMemoryReadSize = 256;
constexpr uint8_t kMemoryReadArea = 0x01;

// How an item that is one fixed frame runs: an inquiry whose reply becomes the detail lines, or a command
// that only its acknowledgement answers. An item with neither has its own case in RunOwnCase.
struct Frame {
    Inquiry inquiry = 0;
    Decoder decode = nullptr;
    Send send = nullptr;
};
constexpr Frame Ask(Inquiry inquiry, Decoder decode) {
    return {inquiry, decode, nullptr};
}
constexpr Frame Acked(Send send) {
    return {0, nullptr, send};
}
constexpr Frame kOwnCase = {};

struct Row {
    BootMenuEntry entry;
    Frame frame;
};

constexpr Row kRows[] = {
    {{Item::BitRate, "MnBitRate", "bitrate", QT_TRANSLATE_NOOP("BootMenu", "ビットレート合わせ込み")},
     kOwnCase},
    {{Item::SupportDevice, "MnSupportDevice", "support-device",
      QT_TRANSLATE_NOOP("BootMenu", "サポートデバイス問い合わせ ")},
     Ask(boot::cmd::kSupportedDevice, DecodeSupportedDevices)},
    {{Item::DeviceSelect, "MnDeviceSelect", "device-select", QT_TRANSLATE_NOOP("BootMenu", "デバイス選択")},
     Acked([](C& c) {
         return c.Boot().DeviceSelection(DeviceCodeFor(cpu_kind::kRX231));
     })},  // whatever the CPU
    {{Item::ClockInfo, "MnClockInfo", "clock-info",
      QT_TRANSLATE_NOOP("BootMenu", "クロックモード問い合わせ ")},
     Ask(boot::cmd::kClockModeInquiry, DecodeClockMode)},
    {{Item::SelectClockMode, "MnSelectClockMode", "clock-select",
      QT_TRANSLATE_NOOP("BootMenu", "クロックモード選択")},
     Acked([](C& c) { return c.Boot().ClockModeSelection(0); })},
    {{Item::TeibaiInfo, "MnTeibaiInfo", "ratio-info", QT_TRANSLATE_NOOP("BootMenu", "逓倍比問い合わせ")},
     Ask(boot::cmd::kMultiplicationRatio, DecodeMultiplicationRatios)},
    {{Item::GetClockInfo, "MnGetClockInfo", "freq-info",
      QT_TRANSLATE_NOOP("BootMenu", "動作周波数問い合わせ")},
     Ask(boot::cmd::kOperatingFrequency, DecodeOperatingFrequencies)},
    {{Item::SelectBitRate, "MnSelectBitRate", "new-bitrate",
      QT_TRANSLATE_NOOP("BootMenu", "新ビットレート選択")},
     kOwnCase},
    {{Item::BootAreaInfo, "MnBootAreaInfo", "boot-area-info",
      QT_TRANSLATE_NOOP("BootMenu", "ユーザブート領域情報問い合わせ")},
     Ask(boot::cmd::kUserBootAreaInfo, DecodeAreas)},
    {{Item::UserAreaInfo, "MnUserAreaInfo", "user-area-info",
      QT_TRANSLATE_NOOP("BootMenu", "ユーザ領域情報問い合わせ ユーザ領域の個数")},
     Ask(boot::cmd::kUserAreaInfo, DecodeAreas)},
    {{Item::DataAreaChk, "MnDataAreaChk", "data-area-check",
      QT_TRANSLATE_NOOP("BootMenu", "データ領域有無問い合わせ")},
     Ask(boot::cmd::kDataAreaAvailability, DecodeDataAreaAvailability)},
    {{Item::DataAreaInfo, "MnDataAreaInfo", "data-area-info",
      QT_TRANSLATE_NOOP("BootMenu", "データ領域情報問い合わせ")},
     Ask(boot::cmd::kDataAreaInfo, DecodeDataAreaInfo)},
    {{Item::EraseBlockInfo, "MnEraseBlockInfo", "erase-block-info",
      QT_TRANSLATE_NOOP("BootMenu", "消去ブロック情報問い合わせ")},
     Ask(boot::cmd::kEraseBlockInfo, DecodeAreas)},
    {{Item::WriteSizeInfo, "MnWriteSizeinfo", "write-size-info",
      QT_TRANSLATE_NOOP("BootMenu", "// 書き込みサイズ問い合わせ")},
     Ask(boot::cmd::kProgrammingSize, DecodeProgrammingSize)},
    {{Item::EraseStatusSet, "MnEraseStatusSet", "erase-status",
      QT_TRANSLATE_NOOP("BootMenu", "書き込み消去ステータス遷移")},
     kOwnCase},
    {{Item::BootProgInfo, "MnBootProgInfo", "status",
      QT_TRANSLATE_NOOP("BootMenu", "ブートプログラムステータス問い合わせ")},
     Ask(boot::cmd::kBootProgramStatus, DecodeBootProgramStatus)},
    {{Item::SelUserArea, "MnSelUSerArea", "user-area-select",
      QT_TRANSLATE_NOOP("BootMenu", "ユーザ領域書き込み選択")},
     Acked([](C& c) { return c.Boot().UserAreaProgrammingSelection(); })},
    {{Item::SelUserBootArea, "MnSelUserBootArea", "user-boot-select",
      QT_TRANSLATE_NOOP("BootMenu", "ユーザブート領域書き込み選択")},
     Acked([](C& c) { return c.Boot().UserBootAreaProgrammingSelection(); })},
    {{Item::Write256Bytes, "MnWrite256Bytes", "program-end",
      QT_TRANSLATE_NOOP("BootMenu", "256バイト書き込み")},
     Acked([](C& c) { return c.Boot().Program256Bytes(boot::kEndAddress, {}); })},
    {{Item::SelErase, "MnSelErase", "erase-select", QT_TRANSLATE_NOOP("BootMenu", "消去選択")},
     Acked([](C& c) { return c.Boot().ErasureSelection(); })},
    {{Item::BlockErase, "MnBlockErase", "block-erase-end", QT_TRANSLATE_NOOP("BootMenu", "ブロック消去")},
     Acked([](C& c) { return c.Boot().BlockErasure(boot::kEndBlock); })},
    {{Item::MemRead, "MnMemRead", "memory-read", QT_TRANSLATE_NOOP("BootMenu", "メモリリード")}, kOwnCase},
    {{Item::UserAreaBlankCheck, "MnUserAreaBlankCheck", "blank-check",
      QT_TRANSLATE_NOOP("BootMenu", "ユーザ領域ブランクチェック")},
     Acked([](C& c) { return c.Boot().UserAreaBlankCheck(); })},
    {{Item::UserBootBlankCheck, "MnUserBootBlankCheck", "user-boot-blank-check",
      QT_TRANSLATE_NOOP("BootMenu", "ユーザブート領域ブランクチェック")},
     Acked([](C& c) { return c.Boot().UserBootAreaBlankCheck(); })},
    {{Item::UserBootSumCheck, "MnUserBootSumCheck", "user-boot-sum",
      QT_TRANSLATE_NOOP("BootMenu", "ユーザブート領域サムチェック")},
     Ask(boot::cmd::kUserBootAreaSumCheck, DecodeSum)},
    {{Item::UserAreaSumCheck, "MnUserAreaSumCheck", "user-sum",
      QT_TRANSLATE_NOOP("BootMenu", "ユーザ領域サムチェック")},
     Ask(boot::cmd::kUserAreaSumCheck, DecodeSum)},
    {{Item::DataSumCheck, "MnDataSumCheck", "data-sum",
      QT_TRANSLATE_NOOP("BootMenu", "データ領域チェックサム")},
     Ask(boot::cmd::kDataAreaSumCheck, DecodeSum)},
    {{Item::ReadLockBitStatus, "MnReadLockBitStatus", "lock-status",
      QT_TRANSLATE_NOOP("BootMenu", "リードロックビットステータス")},
     kOwnCase},
    {{Item::ProgLockBit, "MnProgLockBit", "lock-program",
      QT_TRANSLATE_NOOP("BootMenu", "ロックビットプログラム")},
     Acked([](C& c) { return c.Boot().LockBitProgram(kLockBitAddress); })},
    {{Item::EnLockBit, "MnEnLockBit", "lock-enable", QT_TRANSLATE_NOOP("BootMenu", "ロックビット有効")},
     Acked([](C& c) { return c.Boot().LockBitEnable(); })},
    {{Item::DisaLockBit, "MnDisaLockBit", "lock-disable", QT_TRANSLATE_NOOP("BootMenu", "ロックビット無効")},
     Acked([](C& c) { return c.Boot().LockBitDisable(); })},
    {{Item::IdCheck, "MnIDCheck", "id-check", QT_TRANSLATE_NOOP("BootMenu", "ID コードチェック")},
     Acked([](C& c) { return c.Boot().IdCodeCheck(c.Keys().diagnosticIdCode); })},
    {{Item::CmdCheck, "MnCmdCheck", "check", nullptr}, kOwnCase},
};

// The inquiry sequence of the command check: a freshly restarted target to the program/erase state.
constexpr std::array<Item, 15> kCheckSequence = {
    Item::BitRate,     Item::SupportDevice, Item::DeviceSelect,   Item::ClockInfo,     Item::SelectClockMode,
    Item::TeibaiInfo,  Item::GetClockInfo,  Item::SelectBitRate,  Item::BootAreaInfo,  Item::UserAreaInfo,
    Item::DataAreaChk, Item::DataAreaInfo,  Item::EraseBlockInfo, Item::WriteSizeInfo, Item::EraseStatusSet,
};

const Row& RowFor(Item item) {
    for (const Row& row : kRows)
        if (row.entry.item == item) return row;
    return kRows[std::size(kRows) - 1];
}

struct Outcome {
    Outcome(int result = 0) : ok(result) {}  // NOLINT: a plain result converts
    // Not sent at all: the reason comes (forced) before the NG line.
    static Outcome Refused(const QString& reason) {
        Outcome outcome;
        outcome.refusal = reason;
        return outcome;
    }
    int ok;
    QStringList details;
    QString refusal;
};

Outcome RunInquiry(TFlashWrRXCont& c, Inquiry inquiry, Decoder decode) {
    std::array<uint8_t, 258> reply{};
    size_t total = 0;
    Outcome outcome = c.Boot().Inquiry(inquiry, &total, reply) ? 1 : 0;
    if (outcome.ok)
        outcome.details = decode(std::span<const uint8_t>(reply.data(), std::min(total, reply.size())));
    return outcome;
}

// The items that are more than one fixed frame: they open the port, check settings, keep a status.
Outcome RunOwnCase(TFlashWrRXCont& c, Item item) {
    const WriterSettings& main = c.MainSettings();
    switch (item) {
        case Item::BitRate:
            c.OpenPortAt(static_cast<uint8_t>(main.block.portNumber), 19200);
            return {c.BitRateMatch()};
        case Item::SelectBitRate: {
            const CheckedBitRateSettings checked = CheckBitRateSettings(main.block);
            if (!checked.arguments) return Outcome::Refused(FrameValueLogLine(*checked.problem));
            const NewBitRateArguments& a = *checked.arguments;
            return {c.Boot().NewBitRateSelection(a.rate100, a.frequency100, a.ratio1, a.ratio2)};
        }
        case Item::EraseStatusSet: {
            uint8_t status = 0;
            return {c.Boot().ProgramEraseStateTransition(&status)};
        }
        case Item::MemRead: {
            size_t total = 0;
            return {c.Boot().MemoryRead(kMemoryReadArea, kMemoryReadStart, kMemoryReadSize,
                                        main.main.userBootMode, &total)};
        }
        case Item::ReadLockBitStatus: {
            uint8_t status = 0;
            Outcome outcome{c.Boot().ReadLockBitStatus(kLockBitAddress, &status)};
            if (outcome.ok) outcome.details = DecodeLockBitStatus(status);
            return outcome;
        }
        default:
            return {};  // every other item is a row's frame
    }
}

Outcome Run(TFlashWrRXCont& c, const Row& row) {
    if (row.frame.decode) return RunInquiry(c, row.frame.inquiry, row.frame.decode);
    if (row.frame.send) return {row.frame.send(c)};
    return RunOwnCase(c, row.entry.item);
}

}  // namespace

const std::vector<BootMenuEntry>& BootMenuEntries() {
    static const std::vector<BootMenuEntry> kEntries = [] {
        std::vector<BootMenuEntry> entries;
        for (const Row& row : kRows) entries.push_back(row.entry);
        return entries;
    }();
    return kEntries;
}

const BootMenuEntry& BootMenuEntryFor(BootMenuItem item) {
    return RowFor(item).entry;
}

QString BootMenuTitle(const BootMenuEntry& entry) {
    return entry.title ? QCoreApplication::translate("BootMenu", entry.title) : QString();
}

std::optional<BootMenuItem> BootMenuItemByCliName(const QString& name) {
    for (const Row& row : kRows)
        if (name == QLatin1String(row.entry.cliName)) return row.entry.item;
    return std::nullopt;
}

int RunBootMenuItem(TFlashWrRXCont& controller, BootMenuItem item, const MainLogFn& log) {
    if (item == Item::CmdCheck) {
        int all = 1;
        for (const Item step : kCheckSequence)
            if (!RunBootMenuItem(controller, step, log)) all = 0;  // whatever each reports, every step runs
        return all;
    }
    const Row& row = RowFor(item);
    const QString title = BootMenuTitle(row.entry);
    const Outcome outcome = Run(controller, row);
    if (!outcome.ok) {
        if (!outcome.refusal.isEmpty()) log(outcome.refusal, true);
        log(QStringLiteral("NG: ") + title, true);
        return 0;
    }
    log(QStringLiteral("OK: ") + title, false);
    for (const QString& line : outcome.details) log(line, false);
    return 1;
}
