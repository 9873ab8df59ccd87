// Programming that proves itself on a damaged line: a page whose acknowledgement was lost is read back
// before anything goes on, and pages a verify finds wrong are written again. Every path ends in a state
// the read-back, and in the end the verify, has proven; where it cannot, the step fails as it always did.
#include <algorithm>
#include <set>

#include "writer/boot/boot_frame.h"
#include "writer/erase_plan.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/hex_dump.h"
#include "writer/image/image_facts.h"
#include "writer/retry_note.h"
#include "writer/timeouts.h"

std::optional<TFlashWrRXCont::PageOnChip> TFlashWrRXCont::ReadBackPage(uint32_t address,
                                                                       std::span<const uint8_t> page) {
    // An acknowledgement still on its way must not be taken for the end frame's.
    if (!boot_.Resync()) return std::nullopt;
    // The boot program takes the memory read only while it waits for commands: the programming sequence
    // ends first.
    if (!boot_.Program256Bytes(boot::kEndAddress, {})) return std::nullopt;
    const auto readPage = ReadUserPage(address, mainSettings_.main.userBootMode);
    if (!readPage) return std::nullopt;
    const std::span<const uint8_t> read = *readPage;
    if (std::equal(read.begin(), read.end(), page.begin(), page.end())) return PageOnChip::AsSent;
    // Erased flash reads 0xFF; programming only clears bits, so a page begun reads otherwise.
    if (!PageHasData(read)) return PageOnChip::Blank;
    return PageOnChip::Other;
}

int TFlashWrRXCont::RewriteBlockUpTo(uint32_t address) {
    const ErasePlan& plan = Cpu().erase;
    const std::optional<EraseBlockSpan> block = BlockHolding(plan, map_, address);
    if (!block) return 0;  // the erase plan was proven before the erase: no page lies outside it
    AddLog(tr("ブロック 0x%1-0x%2 を消去して書き直します")
               .arg(HexDigits(block->first, 8), HexDigits(block->last, 8)),
           false);
    if (!boot_.ErasureSelection() || !EraseBlock(plan, block->target) || !EraseBlock(plan, plan.endMarker))
        return 0;
    if (!boot_.UserAreaProgrammingSelection()) return 0;
    for (uint64_t at = block->first; at < address; at += boot::kPageSize) {
        const auto page = ImagePage(static_cast<uint32_t>(at));
        if (PageHasData(page) && !ProgramPageProven(static_cast<uint32_t>(at), page)) return 0;
    }
    return 1;
}

int TFlashWrRXCont::ProgramPageProven(uint32_t address, std::span<const uint8_t> page) {
    for (int recovery = 0;; ++recovery) {
        if (boot_.Program256Bytes(address, page)) return 1;
        // The chip's own refusal stands, and so does a loss the bounds no longer cover.
        if (!boot_.AnswerWasDamaged(boot::cmd::kProgram256) || recovery >= timeouts::kPageRecoveriesPerPage ||
            pageRecoveriesLeft_ <= 0 || !link_.PortIsOpen())
            return 0;
        --pageRecoveriesLeft_;
        NoteRetry(retries_, log_, RetryCause::PageAcknowledgement,
                  DetailText(QT_TRANSLATE_NOOP("LinkFailure",
                                               "%1 のページの応答が破損したか届きません (%2)。"
                                               "読み出して確かめます"))
                      .Arg(HexDigits(address, 8))
                      .Arg(link_.LastFailure().detail));
        const std::optional<PageOnChip> onChip = ReadBackPage(address, page);
        if (!onChip) return 0;
        switch (*onChip) {
            case PageOnChip::AsSent:
                AddLog(tr("%1 のページは書き込まれていました").arg(HexDigits(address, 8)), false);
                return boot_.UserAreaProgrammingSelection() ? 1 : 0;
            case PageOnChip::Blank:
                AddLog(tr("%1 のページは空のままです: もう一度書き込みます").arg(HexDigits(address, 8)),
                       false);
                if (!boot_.UserAreaProgrammingSelection()) return 0;
                break;
            case PageOnChip::Other:
                AddLog(tr("%1 のページは書き込みが途中です").arg(HexDigits(address, 8)), false);
                if (!RewriteBlockUpTo(address)) return 0;
                break;
        }
        link_.ClearFailure();  // what the lost acknowledgement noted is settled
    }
}

int TFlashWrRXCont::RepairDifferingPages(bool alternateCode) {
    const ErasePlan& plan = Cpu().erase;
    const std::span<const uint8_t> written = WrittenPart(image_.Bytes(), map_);
    // The blocks to write again, as their first address (ascending) and what the erase names them.
    std::set<uint32_t> firsts;
    std::vector<EraseBlockSpan> blocks;
    for (size_t offset = 0; offset + boot::kPageSize <= written.size(); offset += boot::kPageSize) {
        const auto page = written.subspan(offset, boot::kPageSize);
        if (!PageHasData(page)) continue;
        const uint32_t address = map_.romStart + static_cast<uint32_t>(offset);
        const auto readPage = ReadUserPage(address, alternateCode);
        if (!readPage) return 0;
        const std::span<const uint8_t> read = *readPage;
        if (std::equal(read.begin(), read.end(), page.begin())) continue;
        AddLog(tr("ベリファイ不一致のページ: %1").arg(HexDigits(address, 8)), false);
        const std::optional<EraseBlockSpan> block = BlockHolding(plan, map_, address);
        if (!block) return 0;
        if (firsts.insert(block->first).second) blocks.push_back(*block);
    }
    if (blocks.empty()) return 1;  // every page reads as written: the verify's answer is asked again
    if (!boot_.ErasureSelection()) return 0;
    for (const EraseBlockSpan& block : blocks)
        if (!EraseBlock(plan, block.target)) {
            (void)EraseBlock(plan, plan.endMarker);  // the erasure sequence is ended, as after any failure
            return 0;
        }
    if (!EraseBlock(plan, plan.endMarker) || !boot_.UserAreaProgrammingSelection()) return 0;
    pageRecoveriesLeft_ = timeouts::kPageRecoveriesPerRun;  // a repair is bounded on its own
    std::sort(blocks.begin(), blocks.end(),
              [](const EraseBlockSpan& a, const EraseBlockSpan& b) { return a.first < b.first; });
    for (const EraseBlockSpan& block : blocks)
        for (uint64_t at = block.first; at <= block.last; at += boot::kPageSize) {
            const auto page = ImagePage(static_cast<uint32_t>(at));
            if (PageHasData(page) && !ProgramPageProven(static_cast<uint32_t>(at), page)) return 0;
        }
    return boot_.Program256Bytes(boot::kEndAddress, {}) ? 1 : 0;
}
