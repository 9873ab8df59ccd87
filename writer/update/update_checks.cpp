// The checks that back the 16-bit CRC: the boot program's 32-bit user-area sum, the read-back of every
// written page, and the ROM version the restarted module reports. One corrupted module in 65536 keeps the
// CRC; none of these share its blind spots.
#include <algorithm>
#include <functional>
#include <numeric>

#include "writer/boot/boot_frame.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/hex_dump.h"
#include "writer/image/image_facts.h"
#include "writer/timeouts.h"

namespace {

// 0xFFFFC000, the first address that an update does not write.
constexpr uint32_t kTopStart = kCrcEnd + 1;

// A memory read of a page whose reply is not one page long.
DetailText ShortReadDetail(const DetailText& exchange, uint32_t address, size_t total) {
    return DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%2 の %1 の応答が %3 バイトです (期待値 %4)"))
        .Arg(exchange)
        .Arg(HexDigits(address, 8))
        .Arg(total)
        .Arg(boot::kPageSize + boot::kLongReplyHeader + 1);
}

}  // namespace

// Returns a view into the boot link's reply buffer, not a copy: use it before the next boot
// exchange. On failure it returns nullopt.
std::optional<std::span<const uint8_t>> TFlashWrRXCont::ReadUserPage(uint32_t address, bool alternateCode) {
    size_t total = 0;
    if (!boot_.AskMemoryRead(boot::kMemoryReadUserArea, address, boot::kPageSize, alternateCode, &total))
        return std::nullopt;
    // A complete reply is the header, one page and one byte after it. Any other length is refused
    // before the data is cut out, so subspan stays within what arrived.
    if (total != boot::kPageSize + boot::kLongReplyHeader + 1) {
        link_.NoteFailure(LinkFailureKind::WrongAnswer,
                          ShortReadDetail(link_.ExchangeName(), address, total));
        return std::nullopt;
    }
    return std::span<const uint8_t>(boot_.ReplyBuffer()).subspan(boot::kLongReplyHeader, boot::kPageSize);
}

// The reply holds the command byte, a data length, four sum bytes with the highest first, and one
// closing byte, hence at least 7 bytes. Data 00 12 34 56 gives 0x00123456. *sum is written only on
// success.
bool TFlashWrRXCont::ReadUserAreaSum(uint32_t* sum) {
    size_t total = 0;
    std::array<uint8_t, boot::kReplyBufferSize> reply{};
    if (!boot_.AskInquiry(boot::cmd::kUserAreaSumCheck, &total, reply)) return false;
    if (total < 7 || reply[1] < 4) {
        link_.NoteFailure(
            LinkFailureKind::WrongAnswer,
            DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1 の応答のデータが %2 バイトです (期待値 4)"))
                .Arg(link_.ExchangeName())
                .Arg(reply[1]));
        return false;
    }
    *sum = (uint32_t{reply[2]} << 24) | (uint32_t{reply[3]} << 16) | (uint32_t{reply[4]} << 8) | reply[5];
    AddLog(QStringLiteral("SUM Data: 0x") + HexDigits(*sum, 8), false);
    return true;
}

// Works out the top's sum without reading the top. It must run after the erase and before the
// first page is programmed, since it relies on everything below the top being 0xFF.
int TFlashWrRXCont::MeasureTopSumAfterErase() {
    // Cleared first, so that a failed measurement leaves no older sum for VerifyUserAreaSum to
    // use.
    topSum_.reset();
    // Blank below the top: the user-area sum is then 0xFF per byte there plus the top's own bytes.
    if (!boot_.AskUserAreaBlank()) {
        // A failure already noted by the link is more precise and is kept; this one covers an area
        // that is simply not blank.
        if (!link_.LastFailure())
            link_.NoteFailure(
                LinkFailureKind::StepFailed,
                DetailText(QT_TRANSLATE_NOOP("LinkFailure", "消去後のユーザ領域がブランクではありません")));
        return 0;
    }
    uint32_t sum = 0;
    if (!ReadUserAreaSum(&sum)) return 0;
    // For a written part of 0x3C000 bytes this is 0x3C000 * 0xFF = 0x3BC4000; a reported sum of
    // 0x3BC5000 then leaves 0x1000 for the top.
    const uint32_t blankBelowTop = static_cast<uint32_t>(WrittenPart(image_.Bytes(), map_).size()) * 0xFFu;
    topSum_ = sum - blankBelowTop;
    return 1;
}

// The other way to topSum_: reads the top page by page and adds its bytes, so it does not need a
// blank area below. The sum is stored only once all pages were read.
int TFlashWrRXCont::ReadTopSum(bool alternateCode) {
    topSum_.reset();
    uint32_t sum = 0;
    // The counter is 64 bits wide because kRomEnd is the last 32-bit address: a 32-bit counter
    // would wrap to 0 and the loop would never end.
    for (uint64_t address = kTopStart; address <= kRomEnd; address += boot::kPageSize) {
        const auto read = ReadUserPage(static_cast<uint32_t>(address), alternateCode);
        if (!read) return 0;
        sum += ByteSum(*read);
    }
    topSum_ = sum;
    return 1;
}

// Needs topSum_ from MeasureTopSumAfterErase or ReadTopSum; without it the check fails instead of
// passing unchecked.
int TFlashWrRXCont::VerifyUserAreaSum() {
    if (!topSum_) {
        link_.NoteFailure(
            LinkFailureKind::StepFailed,
            DetailText(QT_TRANSLATE_NOOP(
                "LinkFailure", "保護された先頭部のサムが不明です: ユーザ領域のサムを確認できません")));
        return 0;
    }
    // The module sums its whole user area, so the top's share is added to the image's. A sum does
    // not notice two swapped bytes; VerifyByReadback does.
    const uint32_t expected = *topSum_ + ByteSum(WrittenPart(image_.Bytes(), map_));
    uint32_t sum = 0;
    if (!ReadUserAreaSum(&sum)) return 0;
    if (sum == expected) return 1;
    link_.NoteFailure(
        LinkFailureKind::SumMismatch,
        DetailText(
            QT_TRANSLATE_NOOP("LinkFailure", "モジュールのユーザ領域サムは 0x%1、イメージからは 0x%2 です"))
            .Arg(HexDigits(sum, 8))
            .Arg(HexDigits(expected, 8)));
    return 0;
}

// Compares the module with the image byte by byte and ends at the first page that differs. A stop
// request also returns 0, but notes no failure here.
int TFlashWrRXCont::VerifyByReadback(bool alternateCode, bool updateAddressText) {
    host_.SetGauge(0);
    const std::span<const uint8_t> written = WrittenPart(image_.Bytes(), map_);
    const size_t pages = written.size() / boot::kPageSize;
    for (size_t p = 0; p < pages; ++p) {
        if (Stopping()) return 0;
        const std::span<const uint8_t> page = written.subspan(p * boot::kPageSize, boot::kPageSize);
        // Pages without data are not read back, yet they still move the gauge below.
        if (PageHasData(page)) {
            const uint32_t address = map_.romStart + static_cast<uint32_t>(p * boot::kPageSize);
            if (updateAddressText) host_.SetAddressText(HexDigits(address, 8));
            const auto readPage = ReadUserPage(address, alternateCode);
            if (!readPage) return 0;
            const std::span<const uint8_t> read = *readPage;
            // Finds the first difference; the inner product then counts them all by adding 1 for
            // each unequal pair. Image 01 02 03 against module 01 FF 00 gives offset 1 and 2
            // differing bytes.
            const auto [imageAt, readAt] = std::mismatch(page.begin(), page.end(), read.begin());
            if (imageAt != page.end()) {
                const auto at = static_cast<uint32_t>(imageAt - page.begin());
                const auto differing = std::inner_product(page.begin(), page.end(), read.begin(), size_t{0},
                                                          std::plus<>(), std::not_equal_to<>());
                link_.NoteFailure(
                    LinkFailureKind::ReadbackMismatch,
                    DetailText(QT_TRANSLATE_NOOP("LinkFailure",
                                                 "%1 のページの読み出しが %2 バイト異なります。最初は %3: "
                                                 "モジュール 0x%4、イメージ 0x%5"))
                        .Arg(HexDigits(address, 8))
                        .Arg(differing)
                        .Arg(HexDigits(address + at, 8))
                        .Arg(HexDigits(*readAt, 2))
                        .Arg(HexDigits(*imageAt, 2)));
                AddLog(tr("リードバック不一致: %1").arg(HexDigits(address + at, 8)), true);
                return 0;
            }
        }
        // Multiplied before dividing, to keep the percentage in whole numbers: page 120 of 240
        // gives 50, the last one 100.
        host_.SetGauge(static_cast<int>((p + 1) * 100 / pages));
    }
    return 1;
}

// An image without version information passes with a log line, as there is nothing to compare.
int TFlashWrRXCont::CheckRomVersionAgainstImage() {
    const std::optional<QString> expected = ImageRomVersion(image_.Bytes(), map_);
    if (!expected) {
        AddLog(tr("ＲＯＭデータにバージョン情報がないため、ＲＯＭバージョンは照合しません"), true);
        return 1;
    }
    // Takes exactly 9 characters whatever they are, so the expected text must have that length to
    // match.
    const QString reported = QString::fromLatin1(reader_.RomVersionText().data(), 9);
    if (reported == *expected) return 1;
    link_.NoteFailure(
        LinkFailureKind::VersionMismatch,
        DetailText(
            QT_TRANSLATE_NOOP("LinkFailure", "モジュールのROMバージョンは %1、書き込んだイメージは %2 です"))
            .Arg(reported)
            .Arg(*expected));
    return 0;
}
