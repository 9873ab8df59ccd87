/*
 * Runs single boot-mode commands chosen from a menu or by command-line name, and logs each as OK
 * or NG. RunBootMenuItem hands an item to Run, which calls the matching controller method and
 * returns an Outcome; the result line, decoded details or refusal are then logged from it. The
 * command check is the exception: it runs a fixed sequence of the other items through the same
 * function. Apart from the bit-rate match, which opens the port, items use the link and target in
 * whatever state earlier ones left them, so their order is up to the caller.
 */
#include "writer/boot_menu.h"

#include <array>

#include "writer/boot_decoders.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/frame_values.h"

namespace {

using Item = BootMenuItem;

// One table serves the lookups by item and by command-line name and supplies the log titles. An
// item missing here would be reported under the last entry, since BootMenuEntryFor falls back to
// it. CmdCheck has no title because it logs no line of its own; any other entry needs one.
const std::vector<BootMenuEntry> kEntries = {
    {Item::BitRate, "MnBitRate", "bitrate", "ビットレート合わせ込み"},
    {Item::SupportDevice, "MnSupportDevice", "support-device", "サポートデバイス問い合わせ "},
    {Item::DeviceSelect, "MnDeviceSelect", "device-select", "デバイス選択"},
    {Item::ClockInfo, "MnClockInfo", "clock-info", "クロックモード問い合わせ "},
    {Item::SelectClockMode, "MnSelectClockMode", "clock-select", "クロックモード選択"},
    {Item::TeibaiInfo, "MnTeibaiInfo", "ratio-info", "逓倍比問い合わせ"},
    {Item::GetClockInfo, "MnGetClockInfo", "freq-info", "動作周波数問い合わせ"},
    {Item::SelectBitRate, "MnSelectBitRate", "new-bitrate", "新ビットレート選択"},
    {Item::BootAreaInfo, "MnBootAreaInfo", "boot-area-info", "ユーザブート領域情報問い合わせ"},
    {Item::UserAreaInfo, "MnUserAreaInfo", "user-area-info", "ユーザ領域情報問い合わせ ユーザ領域の個数"},
    {Item::DataAreaChk, "MnDataAreaChk", "data-area-check", "データ領域有無問い合わせ"},
    {Item::DataAreaInfo, "MnDataAreaInfo", "data-area-info", "データ領域情報問い合わせ"},
    {Item::EraseBlockInfo, "MnEraseBlockInfo", "erase-block-info", "消去ブロック情報問い合わせ"},
    {Item::WriteSizeInfo, "MnWriteSizeinfo", "write-size-info", "// 書き込みサイズ問い合わせ"},
    {Item::EraseStatusSet, "MnEraseStatusSet", "erase-status", "書き込み消去ステータス遷移"},
    {Item::BootProgInfo, "MnBootProgInfo", "status", "ブートプログラムステータス問い合わせ"},
    {Item::SelUserArea, "MnSelUSerArea", "user-area-select", "ユーザ領域書き込み選択"},
    {Item::SelUserBootArea, "MnSelUserBootArea", "user-boot-select", "ユーザブート領域書き込み選択"},
    {Item::Write256Bytes, "MnWrite256Bytes", "program-end", "256バイト書き込み"},
    {Item::SelErase, "MnSelErase", "erase-select", "消去選択"},
    {Item::BlockErase, "MnBlockErase", "block-erase-end", "ブロック消去"},
    {Item::MemRead, "MnMemRead", "memory-read", "メモリリード"},
    {Item::UserAreaBlankCheck, "MnUserAreaBlankCheck", "blank-check", "ユーザ領域ブランクチェック"},
    {Item::UserBootBlankCheck, "MnUserBootBlankCheck", "user-boot-blank-check",
     "ユーザブート領域ブランクチェック"},
    {Item::UserBootSumCheck, "MnUserBootSumCheck", "user-boot-sum", "ユーザブート領域サムチェック"},
    {Item::UserAreaSumCheck, "MnUserAreaSumCheck", "user-sum", "ユーザ領域サムチェック"},
    {Item::DataSumCheck, "MnDataSumCheck", "data-sum", "データ領域チェックサム"},
    {Item::ReadLockBitStatus, "MnReadLockBitStatus", "lock-status", "リードロックビットステータス"},
    {Item::ProgLockBit, "MnProgLockBit", "lock-program", "ロックビットプログラム"},
    {Item::EnLockBit, "MnEnLockBit", "lock-enable", "ロックビット有効"},
    {Item::DisaLockBit, "MnDisaLockBit", "lock-disable", "ロックビット無効"},
    {Item::IdCheck, "MnIDCheck", "id-check", "ID コードチェック"},
    {Item::CmdCheck, "MnCmdCheck", "check", nullptr},
};

// The inquiry sequence of the command check: a freshly restarted target to the program/erase state.
constexpr std::array<Item, 15> kCheckSequence = {
    Item::BitRate,     Item::SupportDevice, Item::DeviceSelect,   Item::ClockInfo,     Item::SelectClockMode,
    Item::TeibaiInfo,  Item::GetClockInfo,  Item::SelectBitRate,  Item::BootAreaInfo,  Item::UserAreaInfo,
    Item::DataAreaChk, Item::DataAreaInfo,  Item::EraseBlockInfo, Item::WriteSizeInfo, Item::EraseStatusSet,
};

// Reading and programming the lock bit share this address, so lock-status after lock-program looks
// at the same place.
constexpr uint32_t kLockBitAddress = 0xFFFEFFFFu;
constexpr uint32_t kMemoryReadStart = 0xFFFA0000u;
// With the start above, the read covers 0xFFFA0000 to 0xFFFA00FF.
constexpr uint32_t kMemoryReadSize = 256;
constexpr uint8_t kMemoryReadArea = 0x01;

using Inquiry = int (TFlashWrRXCont::*)(size_t*, std::span<uint8_t>);
using Decoder = QStringList (*)(std::span<const uint8_t>);

// What one item came to. Details are filled only on success and refusal only when nothing was
// sent, so the caller can log both without asking which item ran.
struct Outcome {
    // Being implicit, it lets the cases of Run return a controller method's int in braces. The
    // default of 0 makes an empty Outcome a failure.
    Outcome(int result = 0) : ok(result) {}  // NOLINT: a plain result converts
    // Not sent at all: the reason comes (forced) before the NG line.
    static Outcome Refused(const QString& reason) {
        // Keeps ok at 0, so a refused item also ends in an NG line and a 0 result.
        Outcome outcome;
        outcome.refusal = reason;
        return outcome;
    }
    int ok;
    QStringList details;
    QString refusal;
};

// Shared path of the items whose reply is shown: calls the given controller method, then turns the
// reply into log lines with the matching decoder. Inquiry and decoder must belong together, as
// nothing here checks that the decoder suits the reply.
Outcome RunInquiry(TFlashWrRXCont& c, Inquiry inquiry, Decoder decode) {
    // Holds the longest reply with a one-byte size field: code, size, 255 data bytes and sum make
    // 258. ReadSizedReply refuses a reply longer than its buffer.
    std::array<uint8_t, 258> reply{};
    size_t total = 0;
    Outcome outcome = (c.*inquiry)(&total, reply);
    // A failed inquiry may leave the buffer partly filled or at zero, so it is not decoded. The
    // min keeps the span inside the array whatever total says.
    if (outcome.ok)
        outcome.details = decode(std::span<const uint8_t>(reply.data(), std::min(total, reply.size())));
    return outcome;
}

// Maps an item to its controller call without checking that the target is ready for it. Items that
// yield only success or failure return the int directly, the others go through RunInquiry.
Outcome Run(TFlashWrRXCont& c, Item item) {
    const WriterSettings& main = c.MainSettings();
    switch (item) {
        case Item::BitRate:
            // Matching starts at 19200 bit/s, so the port is opened at that speed first, even if
            // an earlier item left it at another.
            c.OpenPortAt(static_cast<uint8_t>(main.block.portNumber), 19200);
            return {c.BitRateMatch()};
        case Item::SupportDevice:
            return RunInquiry(c, &TFlashWrRXCont::SupportedDeviceInquiry, DecodeSupportedDevices);
        case Item::DeviceSelect:
            return {c.DeviceSelection(DeviceCodeFor(cpu_kind::kRX231))};  // whatever the CPU setting
        case Item::ClockInfo:
            return RunInquiry(c, &TFlashWrRXCont::ClockModeInquiry, DecodeClockMode);
        case Item::SelectClockMode:
            return {c.ClockModeSelection(0)};
        case Item::TeibaiInfo:
            return RunInquiry(c, &TFlashWrRXCont::MultiplicationRatioInquiry, DecodeMultiplicationRatios);
        case Item::GetClockInfo:
            return RunInquiry(c, &TFlashWrRXCont::OperatingFrequencyInquiry, DecodeOperatingFrequencies);
        case Item::SelectBitRate: {
            // The settings are checked before the call, so a value that does not fit sends
            // nothing. A ratio 1 of 0, for instance, gives the range message and then NG.
            const CheckedBitRateSettings checked = CheckBitRateSettings(main.block);
            // The problem can be read without a test, because CheckBitRateSettings sets it
            // whenever it leaves arguments empty.
            if (!checked.arguments) return Outcome::Refused(FrameValueLogLine(*checked.problem));
            const NewBitRateArguments& a = *checked.arguments;
            return {c.NewBitRateSelection(a.rate100, a.frequency100, a.ratio1, a.ratio2)};
        }
        case Item::BootAreaInfo:
            return RunInquiry(c, &TFlashWrRXCont::UserBootAreaInfoInquiry, DecodeAreas);
        case Item::UserAreaInfo:
            return RunInquiry(c, &TFlashWrRXCont::UserAreaInfoInquiry, DecodeAreas);
        case Item::DataAreaChk:
            return RunInquiry(c, &TFlashWrRXCont::DataAreaAvailabilityInquiry, DecodeDataAreaAvailability);
        case Item::DataAreaInfo:
            return RunInquiry(c, &TFlashWrRXCont::DataAreaInfoInquiry, DecodeDataAreaInfo);
        case Item::EraseBlockInfo:
            return RunInquiry(c, &TFlashWrRXCont::EraseBlockInfoInquiry, DecodeAreas);
        case Item::WriteSizeInfo:
            return RunInquiry(c, &TFlashWrRXCont::ProgrammingSizeInquiry, DecodeProgrammingSize);
        case Item::EraseStatusSet: {
            // The call needs somewhere to put a status, but this item reports only whether the
            // transition succeeded.
            uint8_t status = 0;
            return {c.ProgramEraseStateTransition(&status)};
        }
        case Item::BootProgInfo:
            return RunInquiry(c, &TFlashWrRXCont::BootProgramStatusInquiry, DecodeBootProgramStatus);
        case Item::SelUserArea:
            return {c.UserAreaProgrammingSelection()};
        case Item::SelUserBootArea:
            return {c.UserBootAreaProgrammingSelection()};
        case Item::Write256Bytes:
            // Passes the end address with an empty data span; this item supplies no page of data
            // to program.
            return {c.Program256Bytes(boot::kEndAddress, {})};
        case Item::SelErase:
            return {c.ErasureSelection()};
        case Item::BlockErase:
            return {c.BlockErasure(boot::kEndBlock)};
        case Item::MemRead: {
            // Only success or failure is logged for the read; the length is dropped and no bytes
            // are shown.
            size_t total = 0;
            return {c.MemoryRead(kMemoryReadArea, kMemoryReadStart, kMemoryReadSize, main.main.userBootMode,
                                 &total)};
        }
        case Item::UserAreaBlankCheck:
            return {c.UserAreaBlankCheck()};
        case Item::UserBootBlankCheck:
            return {c.UserBootAreaBlankCheck()};
        case Item::UserBootSumCheck:
            return RunInquiry(c, &TFlashWrRXCont::UserBootAreaSumCheck, DecodeSum);
        case Item::UserAreaSumCheck:
            return RunInquiry(c, &TFlashWrRXCont::UserAreaSumCheck, DecodeSum);
        case Item::DataSumCheck:
            return RunInquiry(c, &TFlashWrRXCont::DataAreaSumCheck, DecodeSum);
        case Item::ReadLockBitStatus: {
            uint8_t status = 0;
            Outcome outcome{c.ReadLockBitStatus(kLockBitAddress, &status)};
            // On failure status may still be the initial 0, which would be decoded as if the chip
            // had sent it.
            if (outcome.ok) outcome.details = DecodeLockBitStatus(status);
            return outcome;
        }
        case Item::ProgLockBit:
            return {c.LockBitProgram(kLockBitAddress)};
        case Item::EnLockBit:
            return {c.LockBitEnable()};
        case Item::DisaLockBit:
            return {c.LockBitDisable()};
        case Item::IdCheck:
            return {c.IdCodeCheck(c.Keys().diagnosticIdCode)};
        case Item::CmdCheck:
            // RunBootMenuItem takes this item apart before it gets here; should it arrive, the
            // empty Outcome below reports failure.
            break;
    }
    return {};
}

}  // namespace

const std::vector<BootMenuEntry>& BootMenuEntries() {
    return kEntries;
}

// Returns a reference into the static table, valid as long as the program runs. An item without an
// entry gets the last one, CmdCheck, whose title is null.
const BootMenuEntry& BootMenuEntryFor(BootMenuItem item) {
    for (const auto& entry : kEntries)
        if (entry.item == item) return entry;
    return kEntries.back();
}

// The match is exact and case-sensitive: "id-check" finds IdCheck, "ID-Check" gives nullopt.
std::optional<BootMenuItem> BootMenuItemByCliName(const QString& name) {
    for (const auto& entry : kEntries)
        if (name == QLatin1String(entry.cliName)) return entry.item;
    return std::nullopt;
}

// Returns 1 on success and 0 otherwise; for the command check, 1 only if all 15 steps succeeded.
// The second argument of log is true for refusals and NG lines, false for OK lines and details.
int RunBootMenuItem(TFlashWrRXCont& controller, BootMenuItem item, const MainLogFn& log) {
    if (item == Item::CmdCheck) {
        int all = 1;
        // Each step goes through this same function and logs its own line. kCheckSequence must not
        // contain CmdCheck, or the recursion would not end.
        for (const Item step : kCheckSequence)
            if (!RunBootMenuItem(controller, step, log)) all = 0;  // whatever each reports, every step runs
        return all;
    }
    // Read only after the command check has returned, since its title is null.
    const QString title = QString::fromUtf8(BootMenuEntryFor(item).title);
    const Outcome outcome = Run(controller, item);
    if (!outcome.ok) {
        if (!outcome.refusal.isEmpty()) log(outcome.refusal, true);
        log(QStringLiteral("NG: ") + title, true);
        return 0;
    }
    log(QStringLiteral("OK: ") + title, false);
    for (const QString& line : outcome.details) log(line, false);
    return 1;
}
