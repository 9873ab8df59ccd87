// The program/erase state's commands that change the flash: programming and erasure selection, pages,
// erase blocks and lock bits. The page and erase faults act here.
#include <algorithm>
#include <cstdio>
#include <string>

#include "sim/big_endian.h"
#include "sim/boot_program.h"

namespace vk6sim {

namespace {

constexpr uint32_t kAddressEraseBlock = 0x800;  // the RX231 erases 2 KB named by their address
constexpr uint32_t kEraseTimeBytes = 0x800;     // DeviceTimes::blockEraseUs is per 2 KB

// The longest result is 10 characters plus the terminator, so 16 bytes always suffice.
std::string Hex32(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

}  // namespace

// The refusal leaves phase_ as it was, so the tool can go straight on with another selection.
void BootProgram::SelectUserBootArea(const BootCommand& c, const Frame&) {
    Error(c.command, boot_error::kSelection);  // no user boot area to select
}

// Opens a programming run; the phase lasts until ProgramPage sees the end marker and goes back to
// CommandWait.
void BootProgram::SelectUserArea(const BootCommand& c, const Frame&) {
    phase_ = BootPhase::ProgramDataWait;
    Ack(c);
}

void BootProgram::SelectErasure(const BootCommand& c, const Frame&) {
    phase_ = BootPhase::EraseBlockWait;
    Ack(c);
}

// Stores one page, or closes the run on an end marker, which uses up no fault ordinal. The order
// of the faults matters: a refusal comes before the flash is touched, changes to the data come
// before the write, and lost or damaged answers come after it, when the page is already stored.
void BootProgram::ProgramPage(const BootCommand& c, const Frame& f) {
    if (IsEndMarker(c, f)) {
        phase_ = BootPhase::CommandWait;
        return Ack(c);
    }
    const uint32_t address = Be32(&f[1]);
    FaultState& faults = services_.faults();
    const uint32_t ordinal = faults.NextPage();
    if (faults.Hit(faults.config().nakPage, ordinal)) {
        faults.Fired("nak-page");
        return Error(c.command, boot_error::kProgram);
    }
    // The command is byte 0 and the address bytes 1 to 4, so the data is bytes 5 to 260. It is
    // copied because the faults below alter it while the received frame stays const.
    std::vector<uint8_t> data(f.begin() + 5, f.begin() + 5 + kPageDataSize);
    if (faults.Hit(faults.config().corruptPage, ordinal)) {
        faults.Fired("corrupt-page");
        data[faults.Random(kPageDataSize)] ^= 0x01;
    }
    // x^16 + x^12 + x^5 + 1 itself, in the CRC's bit order: a difference the CRC-16 maps to zero,
    // wherever it lies.
    static constexpr uint8_t kGenerator[3] = {0x11, 0x08, 0x01};
    // How far the byte sum would move if the pattern were flipped in at `at`; nothing is altered
    // yet. Three zero bytes give 17 + 8 + 1 = +26, while 0x11 0x08 0x01 become zeros and give -26.
    const auto sumChange = [&data](size_t at) {
        int change = 0;
        for (size_t k = 0; k < 3; ++k) change += (data[at + k] ^ kGenerator[k]) - data[at + k];
        return change;
    };
    // Counted from the lowest bit of the first byte, the set bits are 0, 4, 11 and 16, which stand
    // for x^16, x^12, x^5 and 1.
    const auto flip = [&data](size_t at) {
        for (size_t k = 0; k < 3; ++k) data[at + k] ^= kGenerator[k];
    };
    // The three bytes change by 15 or 17, by 8 and by 1, up or down. These can't cancel, so the
    // sum moves by at least 6.
    if (faults.Hit(faults.config().crcBlindPage, ordinal)) {
        faults.Fired("crc-blind-page");  // the byte sum still moves
        flip(0);
    }
    if (faults.Hit(faults.config().sumBlindPage, ordinal)) {
        // Two such differences whose byte-sum changes cancel: only a read-back sees them. A page that has
        // no such pair is programmed as sent.
        for (size_t a = 0; a + 6 <= data.size(); ++a) {
            // The second place starts behind the first three bytes, so flipping one does not alter
            // the change worked out for the other.
            size_t b = a + 3;
            while (b + 3 <= data.size() && sumChange(a) + sumChange(b) != 0) ++b;
            // No partner for this `a`, so the next one is tried. In a page of all 0xFF each place
            // gives -26, so no pair is ever found.
            if (b + 3 > data.size()) continue;
            faults.Fired("sum-blind-page");
            flip(a);
            flip(b);
            break;
        }
    }
    // Line faults: a page programmed only up to its middle (what an interrupted programming leaves).
    const uint32_t programmed = faults.Next(FaultState::Counted::PageProgrammed);
    // Counted apart from `ordinal`: pages refused by the nak fault don't advance this count, which
    // damagePageAck uses too.
    const bool partly = faults.HitsRun(faults.config().partPageLoseAck, programmed);
    if (partly) {
        faults.Fired("part-page-lose-ack");
        std::fill(data.begin() + kPageDataSize / 2, data.end(), uint8_t{0xFF});
    }
    const FlashResult r = flash_.ProgramPage(address, data.data());
    // A protected page is recorded as a violation and then also refused by the next line, like any
    // other failure.
    if (r == FlashResult::Protected) services_.Violation("program in the boot area at " + Hex32(address));
    if (r != FlashResult::Ok) return Error(c.command, boot_error::kProgram);
    services_.Busy(config_.times.pageProgramUs);
    // No answer at all: the tool sees silence although half the page is stored, and error_ keeps
    // its earlier value.
    if (partly) return;
    // The page is stored in full, but the answer is 0x07 instead of 0x06. It bypasses Ack, so
    // error_ is cleared here.
    if (faults.HitsRun(faults.config().damagePageAck, programmed)) {
        faults.Fired("damage-page-ack");
        error_ = boot_error::kNone;
        return services_.Reply({static_cast<uint8_t>(kBootAck ^ 0x01)});
    }
    if (faults.Hit(faults.config().powerCutAfterPage, ordinal)) {
        faults.Fired("power-cut");
        return services_.PowerCut();
    }
    if (faults.Hit(faults.config().dropPage, ordinal)) {
        faults.Fired("drop-page-ack");
        return;
    }
    Ack(c);
}

// The end marker is tested before the chip's erase style, so it ends the erasure on every chip.
void BootProgram::EraseNumberedBlock(const BootCommand& c, const Frame& f) {
    if (IsEndMarker(c, f)) {
        phase_ = BootPhase::CommandWait;
        return Ack(c);
    }
    if (profile_.eraseByAddress) return Error(c.command, boot_error::kCommand);
    if (auto block = NumberedBlock(f[2], flash_.romStart())) return Erase(c, *block);
    Error(c.command, boot_error::kBlockNumber);
}

void BootProgram::EraseBlockAtAddress(const BootCommand& c, const Frame& f) {
    if (IsEndMarker(c, f)) {
        phase_ = BootPhase::CommandWait;
        return Ack(c);
    }
    if (!profile_.eraseByAddress) return Error(c.command, boot_error::kCommand);
    // The address follows the size byte, hence f[2] here and f[1] in ProgramPage.
    const uint32_t address = Be32(&f[2]);
    // The address must be the start of a block that lies wholly in the ROM: 0xFFFF8800 passes the
    // first test, 0xFFFF8900 leaves 0x100 and is refused.
    if (address % kAddressEraseBlock != 0 || !flash_.Contains(address, kAddressEraseBlock))
        return Error(c.command, boot_error::kAddress);
    Erase(c, EraseBlock{address, kAddressEraseBlock});
}

// Both erase commands end here, so their blocks share one run of fault ordinals.
void BootProgram::Erase(const BootCommand& c, const EraseBlock& block) {
    FaultState& faults = services_.faults();
    const uint32_t ordinal = faults.NextErase();
    if (faults.Hit(faults.config().nakErase, ordinal)) {
        faults.Fired("nak-erase");
        return Error(c.command, boot_error::kErase);
    }
    const FlashResult r = flash_.Erase(block);
    if (r == FlashResult::Protected) services_.Violation("erase in the boot area at " + Hex32(block.start));
    if (r == FlashResult::OutOfRange) return Error(c.command, boot_error::kAddress);
    if (r != FlashResult::Ok) return Error(c.command, boot_error::kErase);
    // Widened to 64 bits before multiplying, and divided last so nothing is rounded early: a 64 KB
    // block takes 32 times blockEraseUs.
    services_.Busy(uint64_t{config_.times.blockEraseUs} * block.size / kEraseTimeBytes);
    if (faults.HitsRun(faults.config().dropErase, ordinal)) {
        faults.Fired("drop-erase-ack");
        return;
    }
    Ack(c);
}

namespace {

// Lock bit frames name the block by the low three bytes of an address in it.
uint32_t LockBitAddress(const std::vector<uint8_t>& f) {
    // The top byte is fixed at 0xFF: 0xFF 0x80 0x00 gives 0xFFFF8000.
    return 0xFF000000u | uint32_t{f[3]} << 16 | uint32_t{f[4]} << 8 | f[5];
}

}  // namespace

// The reply byte itself carries the state, so Ack can't be used and error_ is cleared by hand.
void BootProgram::ReadLockBit(const BootCommand& c, const Frame& f) {
    const uint32_t address = LockBitAddress(f);
    if (!flash_.Contains(address, 1)) return Error(c.command, boot_error::kAddress);
    error_ = boot_error::kNone;
    services_.Reply({static_cast<uint8_t>(flash_.LockBitSet(address) ? 0x00 : 0x40)});
}

void BootProgram::ProgramLockBit(const BootCommand& c, const Frame& f) {
    const uint32_t address = LockBitAddress(f);
    if (!flash_.Contains(address, 1)) return Error(c.command, boot_error::kAddress);
    if (flash_.SetLockBit(address) != FlashResult::Ok) {
        services_.Violation("lock bit program in the boot area at " + Hex32(address));
        return Error(c.command, boot_error::kProgram);
    }
    services_.Busy(config_.times.pageProgramUs);
    Ack(c);
}

void BootProgram::EnableLocking(const BootCommand& c, const Frame&) {
    flash_.SetLockingEnabled(true);
    Ack(c);
}

void BootProgram::DisableLocking(const BootCommand& c, const Frame&) {
    flash_.SetLockingEnabled(false);
    Ack(c);
}

}  // namespace vk6sim
