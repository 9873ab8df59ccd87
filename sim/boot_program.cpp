/*
 * Simulates a microcontroller's serial boot program, one received byte at a time. OnByte deals
 * with the single-byte speed handshakes itself and otherwise gathers bytes until FrameLength says
 * a frame is complete; Handle then verifies the checksum and Dispatch acts on the command. The
 * phase_ field decides which commands are accepted: bit-rate match, selections, the move to
 * programming, then a command state from which programming and erasure branch off and return.
 * Replies, delays, injected faults and restarts go through services_, memory contents through
 * flash_. The caller must also run Tick, which discards a frame cut short.
 */
#include "sim/boot_program.h"

#include <algorithm>
#include <cstdio>

#include "sim/checksums.h"

namespace vk6sim {

namespace {

// Commands whose second byte gives the number of data bytes. FrameLength relies on this list: a
// command missing from it, other than 0x50, counts as complete after one byte, and its remaining
// bytes would be read as new commands.
bool HasSizeByte(uint8_t cmd) {
    switch (cmd) {
        case 0x10:
        case 0x11:
        case 0x3F:
        case 0x52:
        case 0x58:
        case 0x59:
        case 0x60:
        case 0x71:
        case 0x77:
        case 0xFF:
            return true;
        default:
            return false;
    }
}

// Each code accepted here has a case in Dispatch's inquiry switch, and answering one changes
// neither phase_ nor error_.
bool IsInquiry(uint8_t cmd) {
    return (cmd >= 0x20 && cmd <= 0x27) || cmd == 0x2A || cmd == 0x2B;
}

// Most significant byte first: FF FF F8 00 gives 0xFFFFF800. The bytes are widened before
// shifting, because a byte promoted to int could run into the sign bit at 24.
uint32_t Be32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutBe16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
}

// Length of the frame that starts the buffer; 0 while the header that tells it is still missing.
size_t FrameLength(const std::vector<uint8_t>& buf) {
    const uint8_t cmd = buf[0];
    // The 3 covers command, size and checksum: 10 04 announces 4 + 3 = 7 bytes.
    if (HasSizeByte(cmd)) return buf.size() < 2 ? 0 : size_t{buf[1]} + 3;
    if (cmd == 0x50) {
        // The address decides between two lengths, so its four bytes are needed first. 0xFFFFFFFF
        // ends programming and brings no data, 1 + 4 + 1 = 6 bytes; another address brings a page,
        // 1 + 4 + 256 + 1 = 262.
        if (buf.size() < 5) return 0;
        return Be32(&buf[1]) == 0xFFFFFFFF ? 6 : 262;
    }
    return 1;
}

std::string Hex32(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

}  // namespace

// Supplies the text passed to services_.Frame and has no effect on how a command is handled. 0x52
// and 0xFF share a name because MemoryRead serves both.
const char* BootCommandName(uint8_t command) {
    switch (command) {
        case 0x10:
            return "DeviceSelection";
        case 0x11:
            return "ClockModeSelection";
        case 0x20:
            return "SupportedDeviceInquiry";
        case 0x21:
            return "ClockModeInquiry";
        case 0x22:
            return "MultiplicationRatioInquiry";
        case 0x23:
            return "OperatingFrequencyInquiry";
        case 0x24:
            return "UserBootAreaInfoInquiry";
        case 0x25:
            return "UserAreaInfoInquiry";
        case 0x26:
            return "EraseBlockInfoInquiry";
        case 0x27:
            return "ProgrammingSizeInquiry";
        case 0x2A:
            return "DataAreaAvailabilityInquiry";
        case 0x2B:
            return "DataAreaInfoInquiry";
        case 0x3F:
            return "NewBitRateSelection";
        case 0x40:
            return "ProgramEraseStateTransition";
        case 0x42:
            return "UserBootAreaProgrammingSelection";
        case 0x43:
            return "UserAreaProgrammingSelection";
        case 0x48:
            return "ErasureSelection";
        case 0x4A:
            return "UserBootAreaSumCheck";
        case 0x4B:
            return "UserAreaSumCheck";
        case 0x4C:
            return "UserBootAreaBlankCheck";
        case 0x4D:
            return "UserAreaBlankCheck";
        case 0x4F:
            return "BootProgramStatusInquiry";
        case 0x50:
            return "Program256Bytes";
        case 0x52:
            return "MemoryRead";
        case 0x58:
            return "BlockErasure";
        case 0x59:
            return "BlockErasureByAddress";
        case 0x60:
            return "IdCodeCheck";
        case 0x61:
            return "DataAreaSumCheck";
        case 0x71:
            return "ReadLockBitStatus";
        case 0x75:
            return "LockBitDisable";
        case 0x77:
            return "LockBitProgram";
        case 0x7A:
            return "LockBitEnable";
        case 0x9D:
            return "Restart";
        case 0x9F:
            return "Checksum";
        case 0xFF:
            return "MemoryRead";
        default:
            return "Unknown";
    }
}

BootProgram::BootProgram(const SimConfig& config, FlashModel& flash, DeviceServices& services)
    : config_(config), profile_(ProfileFor(config.cpu)), flash_(flash), services_(services) {}

// Goes back to waiting for the bit-rate match and forgets the measured speed, the zero count and a
// half-received frame. The flash contents are not touched.
void BootProgram::Reset() {
    phase_ = BootPhase::Unmatched;
    error_ = boot_error::kNone;
    listenSpeed_ = 0;
    zeros_ = 0;
    buffer_.clear();
}

// The state byte reported by command 0x4F. Phases without a case are sent as their enum value, so
// the numbers given to BootPhase are visible to the host and cannot be changed freely.
uint8_t BootProgram::status() const {
    switch (phase_) {
        case BootPhase::NewRateConfirm:
            return 0x13;
        case BootPhase::IdCheckWait:
            return 0x1F;
        case BootPhase::Unmatched:
        case BootPhase::AwaitConfirm55:
            return 0x11;
        default:
            return static_cast<uint8_t>(phase_);
    }
}

// The moment an unfinished frame is given up, counted from its latest byte, so a further byte
// moves it on. With a gap of 100 ms, bytes at 0 and 60 ms give 160 ms. Empty when nothing is
// pending.
std::optional<TimePoint> BootProgram::PartialDeadline() const {
    if (buffer_.empty()) return std::nullopt;
    return lastByte_ + std::chrono::milliseconds(config_.times.frameGapMs);
}

// Drops an overdue partial frame without a reply, so the next byte starts a new command; phase_
// and error_ stay as they are. OnByte does not test the gap itself, so a late byte still joins the
// old frame unless Tick ran first.
void BootProgram::Tick(TimePoint now) {
    if (auto deadline = PartialDeadline(); deadline && now >= *deadline) {
        services_.Frame(buffer_, "Incomplete");
        buffer_.clear();
    }
}

// Success also wipes the stored error that 0x4F reports.
void BootProgram::Ack(uint8_t value) {
    error_ = boot_error::kNone;
    services_.Reply({value});
}

// The code stays stored for a later 0x4F until a success or a reset clears it. The reply's first
// byte is the command with bit 7 set: 0x58 becomes 0xD8.
void BootProgram::Error(uint8_t cmd, uint8_t code) {
    error_ = code;
    services_.Reply({static_cast<uint8_t>(cmd | 0x80), code});
}

// Sends code, size, data and checksum, the checksum being computed over what is already in the
// reply. The size is one byte, so data may hold at most 255 bytes. error_ is left alone, which
// lets 0x4F report the same error repeatedly.
void BootProgram::Inquiry(uint8_t code, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> reply;
    reply.reserve(data.size() + 3);
    reply.push_back(code);
    reply.push_back(static_cast<uint8_t>(data.size()));
    reply.insert(reply.end(), data.begin(), data.end());
    reply.push_back(BootSum(reply));
    services_.Reply(reply);
}

void BootProgram::OnByte(uint8_t byte, uint32_t lineSpeed, TimePoint now) {
    lastByte_ = now;
    switch (phase_) {
        case BootPhase::Unmatched:
            if (byte != 0x00) {
                services_.Frame({byte}, "Noise");
                return;
            }
            services_.Frame({byte}, "BitRateMatch");
            if (services_.faults().config().refuseBitRateMatch) {
                services_.faults().Fired("refuse-bit-rate-match");
                return;
            }
            // No answer until the required number of zeros has come. A setting of 0 is raised to
            // 1, and noise in between does not restart the count.
            if (++zeros_ < std::max<uint32_t>(1, config_.bitRateMatchZeros)) return;
            listenSpeed_ = lineSpeed;  // the measured bit rate
            phase_ = BootPhase::AwaitConfirm55;
            Ack(0x00);
            return;
        case BootPhase::AwaitConfirm55:
            services_.Frame({byte}, "BitRateMatch");
            // Zeros still arriving after the match are acknowledged again and leave the phase
            // unchanged.
            if (byte == 0x00) return Ack(0x00);
            if (byte == 0x55) {
                phase_ = BootPhase::DeviceSelectWait;
                return Ack(0xE6);
            }
            services_.Reply({0xFF});  // at the matched speed, before the UART forgets it
            Reset();
            // Set after Reset, which would otherwise clear it.
            error_ = boot_error::kBitRateMatch;
            return;
        case BootPhase::NewRateConfirm:
            services_.Frame({byte}, "NewBitRateConfirm");
            // A wrong byte gets no reply and keeps the phase, so a following 0x06 can still
            // confirm the new rate.
            if (byte != 0x06) {
                error_ = boot_error::kBitRateMatch;
                return;
            }
            phase_ = BootPhase::TransitionWait;
            return Ack(0x06);
        default:
            break;
    }
    buffer_.push_back(byte);
    const size_t need = FrameLength(buffer_);
    if (need == 0 || buffer_.size() < need) return;
    std::vector<uint8_t> frame;
    // Swapped out so that buffer_ is empty before the command runs; otherwise the next byte would
    // be appended to a finished frame and Tick would report it as incomplete.
    frame.swap(buffer_);
    Handle(frame);
}

// Reports the frame first, end markers under their own names, so that one with a wrong checksum is
// still seen. Only a frame that passes the check reaches Dispatch.
void BootProgram::Handle(const std::vector<uint8_t>& f) {
    const uint8_t cmd = f[0];
    if (cmd == 0x50 && f.size() == 6) {
        services_.Frame(f, "ProgramEnd");
    } else if ((cmd == 0x58 && f.size() == 4 && f[2] == 0xFF) ||
               (cmd == 0x59 && f.size() == 7 && Be32(&f[2]) == 0xFFFFFFFF)) {
        services_.Frame(f, "EraseEnd");
    } else {
        services_.Frame(f, BootCommandName(cmd));
    }
    // The checksum makes the bytes of a frame add up to a multiple of 256: 58 01 FF A8 sums to
    // 0x200. One-byte commands carry none.
    if (f.size() > 1) {
        unsigned sum = 0;
        for (uint8_t b : f) sum += b;
        if ((sum & 0xFF) != 0) return Error(cmd, boot_error::kChecksum);
    }
    Dispatch(cmd, f);
}

// Tries the commands in four groups: three that work in whatever phase gets here, then the
// inquiries, then commands tied to particular phases, and last those that need CommandWait. The
// phase is read once at entry, so later tests are not affected by changes made on the way.
void BootProgram::Dispatch(uint8_t cmd, const std::vector<uint8_t>& f) {
    const BootPhase p = phase_;
    // The phases that wait for data pages or erase blocks are left out, so a host must end such a
    // sequence before it can inquire again.
    const bool selecting = p == BootPhase::DeviceSelectWait || p == BootPhase::ClockModeWait ||
                           p == BootPhase::BitRateWait || p == BootPhase::TransitionWait ||
                           p == BootPhase::IdCheckWait || p == BootPhase::CommandWait;
    const uint8_t size = f.size() > 1 ? f[1] : 0;

    // Must not clear the error, since reporting it is the purpose of this command.
    if (cmd == 0x4F) return Inquiry(0x5F, {status(), error_});
    if (cmd == 0x9F) {
        services_.Busy(config_.times.checksumUs);
        uint16_t crc = flash_.Crc();
        if (services_.faults().config().wrongCrc) {
            services_.faults().Fired("wrong-crc");
            // XOR with a non-zero value makes the result differ from the real CRC whatever that
            // is.
            crc ^= 0x5A5A;
        }
        error_ = boot_error::kNone;
        return services_.Reply({0x9F, static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc & 0xFF)});
    }
    if (cmd == 0x9D) {
        Ack(0x9D);
        return services_.Restart();
    }
    if (IsInquiry(cmd) && selecting) {
        switch (cmd) {
            case 0x20: {
                const std::string name = profile_.name;
                // The length counts the 4-byte device code and the name: a name of 6 characters
                // gives 10.
                std::vector<uint8_t> d = {1, static_cast<uint8_t>(4 + name.size())};
                d.insert(d.end(), profile_.deviceCode.begin(), profile_.deviceCode.end());
                d.insert(d.end(), name.begin(), name.end());
                return Inquiry(0x30, d);
            }
            case 0x21:
                return Inquiry(0x31, profile_.clockModes);
            case 0x22: {
                std::vector<uint8_t> d = {2};
                // Both clocks announce the same ratio list, each with its own count; NewBitRate
                // later accepts ratios from this list only.
                for (int clock = 0; clock < 2; ++clock) {
                    d.push_back(static_cast<uint8_t>(profile_.ratios.size()));
                    d.insert(d.end(), profile_.ratios.begin(), profile_.ratios.end());
                }
                return Inquiry(0x32, d);
            }
            case 0x23: {
                std::vector<uint8_t> d = {2};
                for (const auto& c : profile_.clocks) {
                    PutBe16(d, c.minCentiMHz);
                    PutBe16(d, c.maxCentiMHz);
                }
                return Inquiry(0x33, d);
            }
            case 0x24:
                return Inquiry(0x34, {0});  // no user boot area on this module
            case 0x25: {
                std::vector<uint8_t> d = {1};
                PutBe32(d, flash_.romStart());
                PutBe32(d, kRomEnd);
                return Inquiry(0x35, d);
            }
            case 0x26:
                return Inquiry(0x36, EraseBlockInfo());
            case 0x27:
                // 0x0100 is 256 bytes, the page size Program takes from a 0x50 frame.
                return Inquiry(0x37, {0x01, 0x00});
            case 0x2A:
                return Inquiry(0x3A, {0x00});  // the data flash is not modelled: none
            case 0x2B:
                return Inquiry(0x3B, {0x00});
        }
    }
    // A break in this switch means the command came in the wrong phase. It ends as a command error
    // either way: outside CommandWait at the test below, inside it in the default case of the last
    // switch.
    switch (cmd) {
        case 0x10:
            if (p != BootPhase::DeviceSelectWait) break;
            if (size != 4) return Error(cmd, boot_error::kDataLength);
            if (!std::equal(profile_.deviceCode.begin(), profile_.deviceCode.end(), f.begin() + 2))
                return Error(cmd, boot_error::kDeviceCode);
            phase_ = BootPhase::ClockModeWait;
            return Ack(profile_.deviceSelectAck);
        case 0x11:
            // Still allowed after a clock mode was chosen, so the host may choose again before
            // setting the rate.
            if (p != BootPhase::ClockModeWait && p != BootPhase::BitRateWait) break;
            if (size != 1) return Error(cmd, boot_error::kDataLength);
            if (std::find(profile_.clockModes.begin(), profile_.clockModes.end(), f[2]) ==
                profile_.clockModes.end())
                return Error(cmd, boot_error::kClockMode);
            phase_ = BootPhase::BitRateWait;
            return Ack(0x06);
        case 0x3F:
            // Where the clock mode is optional, the rate may be set straight after device
            // selection; otherwise 0x11 must come first.
            if (p != BootPhase::BitRateWait && !(p == BootPhase::ClockModeWait && profile_.clockModeOptional))
                break;
            return NewBitRate(f);
        case 0x40:
            if (p != BootPhase::TransitionWait && p != BootPhase::CommandWait) break;
            // With an ID code configured, the first 0x40 only opens the ID check and answers 0x16
            // instead of the programming acknowledgement. Once CommandWait is reached, a repeated
            // 0x40 passes without asking again.
            if (config_.idCode && p == BootPhase::TransitionWait) {
                phase_ = BootPhase::IdCheckWait;
                return Ack(0x16);
            }
            phase_ = BootPhase::CommandWait;
            return Ack(profile_.programStateAck);
        case 0x60:
            if (p != BootPhase::IdCheckWait) break;
            if (size != 16) return Error(cmd, boot_error::kDataLength);
            // A wrong code leaves the phase at IdCheckWait, so the host can try again.
            if (!config_.idCode || !std::equal(config_.idCode->begin(), config_.idCode->end(), f.begin() + 2))
                return Error(cmd, boot_error::kIdCode);
            phase_ = BootPhase::CommandWait;
            return Ack(profile_.programStateAck);
        case 0x50:
            if (p != BootPhase::ProgramDataWait) break;
            return Program(f);
        case 0x58:
            if (p != BootPhase::EraseBlockWait) break;
            if (size != 1) return Error(cmd, boot_error::kDataLength);
            // The end marker is tested before the addressing mode, so it also ends the sequence on
            // devices that erase by address.
            if (f[2] == 0xFF) {
                phase_ = BootPhase::CommandWait;
                return Ack(0x06);
            }
            if (profile_.eraseByAddress) return Error(cmd, boot_error::kCommand);
            if (auto block = NumberedBlock(f[2], flash_.romStart())) return Erase(cmd, *block);
            return Error(cmd, boot_error::kBlockNumber);
        case 0x59: {
            if (p != BootPhase::EraseBlockWait) break;
            if (size != 4) return Error(cmd, boot_error::kDataLength);
            const uint32_t address = Be32(&f[2]);
            if (address == 0xFFFFFFFF) {
                phase_ = BootPhase::CommandWait;
                return Ack(0x06);
            }
            if (!profile_.eraseByAddress) return Error(cmd, boot_error::kCommand);
            // Only the start of a 0x800-byte block is accepted: 0xFFFFF800 is aligned, 0xFFFFF900
            // is not.
            if (address % 0x800 != 0 || !flash_.Contains(address, 0x800))
                return Error(cmd, boot_error::kAddress);
            return Erase(cmd, EraseBlock{address, 0x800});
        }
        default:
            break;
    }
    if (p != BootPhase::CommandWait) return Error(cmd, boot_error::kCommand);
    switch (cmd) {
        case 0x43:
            phase_ = BootPhase::ProgramDataWait;
            return Ack(0x06);
        case 0x42:
            return Error(cmd, boot_error::kSelection);  // no user boot area to select
        case 0x48:
            phase_ = BootPhase::EraseBlockWait;
            return Ack(0x06);
        case 0x4D:
            services_.Busy(config_.times.blankCheckUs);
            if (services_.faults().config().blankCheckTop) {
                // The whole user area, the resident boot program's top included: never blank while it is
                // there.
                services_.faults().Fired("blank-check-top");
                // The byte sum reaches 0xFF times the size only when every byte is 0xFF: 0x800
                // erased bytes give 0x7F800.
                if (flash_.ByteSum() == 0xFFu * flash_.romSize()) return Ack(0x06);
                return Error(cmd, boot_error::kNotErased);
            }
            if (flash_.UserAreaBlank()) return Ack(0x06);
            return Error(cmd, boot_error::kNotErased);
        case 0x4C:
            return Ack(0x06);  // an absent user boot area holds nothing
        case 0x4A:
            return Inquiry(0x5A, {0, 0, 0, 0});
        case 0x4B: {
            services_.Busy(config_.times.checksumUs);
            std::vector<uint8_t> d;
            PutBe32(d, flash_.ByteSum());
            return Inquiry(0x5B, d);
        }
        case 0x61:
            return Inquiry(0x71, {0, 0, 0, 0});
        case 0x52:
        case 0xFF:
            return MemoryRead(cmd, f);
        case 0x71:
        case 0x77: {
            if (f[1] != 4) return Error(cmd, boot_error::kDataLength);
            // Three address bytes are used and the top one is fixed at 0xFF: F8 07 FF means
            // 0xFFF807FF. The length test above guarantees that f[5] exists.
            const uint32_t address = 0xFF000000u | uint32_t{f[3]} << 16 | uint32_t{f[4]} << 8 | f[5];
            if (!flash_.Contains(address, 1)) return Error(cmd, boot_error::kAddress);
            if (cmd == 0x71) {
                // The answer is a bare status byte rather than an Ack, so the error has to be
                // cleared here.
                error_ = boot_error::kNone;
                return services_.Reply({static_cast<uint8_t>(flash_.LockBitSet(address) ? 0x00 : 0x40)});
            }
            if (flash_.SetLockBit(address) != FlashResult::Ok) {
                services_.Violation("lock bit program in the boot area at " + Hex32(address));
                return Error(cmd, boot_error::kProgram);
            }
            services_.Busy(config_.times.pageProgramUs);
            return Ack(0x06);
        }
        case 0x7A:
            flash_.SetLockingEnabled(true);
            return Ack(0x06);
        case 0x75:
            flash_.SetLockingEnabled(false);
            return Ack(0x06);
        default:
            return Error(cmd, boot_error::kCommand);
    }
}

// Checks the rate, the ratios and the resulting clocks in that order and answers with the first
// failure, leaving phase_ and the speed as they were. The 7 data bytes are rate (2), input
// frequency (2), ratio count (1) and two ratios.
void BootProgram::NewBitRate(const std::vector<uint8_t>& f) {
    if (f[1] != 7) return Error(0x3F, boot_error::kDataLength);
    const uint32_t rate = uint32_t{f[2]} << 8 | f[3];
    const uint32_t freq = uint32_t{f[4]} << 8 | f[5];
    const uint8_t count = f[6];
    const uint8_t r1 = f[7], r2 = f[8];
    // The rate comes in units of 100 bit/s: 04 80 is 1152, hence 115200.
    const uint32_t bps = rate * 100;
    if (rate == 0 || bps < 1200 || bps > config_.maxBitRate) return Error(0x3F, boot_error::kBitRate);
    if (count != 2) return Error(0x3F, boot_error::kRatio);
    auto ratioOk = [&](uint8_t r) {
        return std::find(profile_.ratios.begin(), profile_.ratios.end(), r) != profile_.ratios.end();
    };
    if (!ratioOk(r1) || !ratioOk(r2)) return Error(0x3F, boot_error::kRatio);
    // The RX231's boot program runs from its own clock and ignores the input frequency.
    if (!profile_.clockModeOptional) {
        if (freq < profile_.inputClock.minCentiMHz || freq > profile_.inputClock.maxCentiMHz)
            return Error(0x3F, boot_error::kInputFrequency);
        // Each operating clock is the input frequency times its ratio, in the same unit: 1200 with
        // ratio 8 gives 9600, which must lie within that clock's own range.
        const uint32_t f1 = freq * r1, f2 = freq * r2;
        if (f1 < profile_.clocks[0].minCentiMHz || f1 > profile_.clocks[0].maxCentiMHz ||
            f2 < profile_.clocks[1].minCentiMHz || f2 > profile_.clocks[1].maxCentiMHz)
            return Error(0x3F, boot_error::kOperatingFrequency);
    }
    Ack(0x06);           // still at the old rate ...
    listenSpeed_ = bps;  // ... then the UART moves; the confirmation must come at the new rate
    phase_ = BootPhase::NewRateConfirm;
}

// Writes one 256-byte page or, on the end address, returns to CommandWait. After a page or an
// error the phase stays ProgramDataWait, so more pages can follow. The order matters: faults that
// refuse or alter a page act before the write, those that cut the power or withhold the reply
// after it.
void BootProgram::Program(const std::vector<uint8_t>& f) {
    const uint32_t address = Be32(&f[1]);
    if (address == 0xFFFFFFFF) {
        phase_ = BootPhase::CommandWait;
        return Ack(0x06);
    }
    FaultState& faults = services_.faults();
    // Taken before any fault acts, so a refused page uses up a number as well.
    const uint32_t ordinal = faults.NextPage();
    if (faults.Hit(faults.config().nakPage, ordinal)) {
        faults.Fired("nak-page");
        return Error(0x50, boot_error::kProgram);
    }
    std::vector<uint8_t> data(f.begin() + 5, f.begin() + 261);
    if (faults.Hit(faults.config().corruptPage, ordinal)) {
        faults.Fired("corrupt-page");
        data[faults.Random(256)] ^= 0x01;
    }
    // x^16 + x^12 + x^5 + 1 itself, in the CRC's bit order: a difference the CRC-16 maps to zero,
    // wherever it lies.
    static constexpr uint8_t kGenerator[3] = {0x11, 0x08, 0x01};
    // How far the byte sum moves if the pattern is XORed in at this place: three 00 bytes give
    // 0x11 + 0x08 + 0x01 = +26, three FF bytes give -26.
    const auto sumChange = [&data](size_t at) {
        int change = 0;
        for (size_t k = 0; k < 3; ++k) change += (data[at + k] ^ kGenerator[k]) - data[at + k];
        return change;
    };
    const auto flip = [&data](size_t at) {
        for (size_t k = 0; k < 3; ++k) data[at + k] ^= kGenerator[k];
    };
    if (faults.Hit(faults.config().crcBlindPage, ordinal)) {
        faults.Fired("crc-blind-page");  // the byte sum still moves
        flip(0);
    }
    if (faults.Hit(faults.config().sumBlindPage, ordinal)) {
        // Two such differences whose byte-sum changes cancel: only a read-back sees them. A page that has
        // no such pair is programmed as sent.
        for (size_t a = 0; a + 6 <= data.size(); ++a) {
            // The second place starts three bytes on, because overlapping patterns would spoil the
            // change computed for each alone. 00 00 00 FF FF FF at the start of a page matches at
            // 0 and 3 (+26 and -26); a page of FF throughout has no pair.
            size_t b = a + 3;
            while (b + 3 <= data.size() && sumChange(a) + sumChange(b) != 0) ++b;
            if (b + 3 > data.size()) continue;
            faults.Fired("sum-blind-page");
            flip(a);
            flip(b);
            break;
        }
    }
    const FlashResult r = flash_.ProgramPage(address, data.data());
    if (r == FlashResult::Protected) services_.Violation("program in the boot area at " + Hex32(address));
    if (r != FlashResult::Ok) return Error(0x50, boot_error::kProgram);
    services_.Busy(config_.times.pageProgramUs);
    // The page is already in the flash here, so it stays written although the host got no
    // acknowledgement.
    if (faults.Hit(faults.config().powerCutAfterPage, ordinal)) {
        faults.Fired("power-cut");
        return services_.PowerCut();
    }
    // Only the reply is withheld; the write has taken place.
    if (faults.Hit(faults.config().dropPage, ordinal)) {
        faults.Fired("drop-page-ack");
        return;
    }
    Ack(0x06);
}

// Serves both 0x58 and 0x59; cmd matters only for the first byte of an error reply. The phase is
// not changed, so further blocks may follow until the end marker.
void BootProgram::Erase(uint8_t cmd, const EraseBlock& block) {
    FaultState& faults = services_.faults();
    const uint32_t ordinal = faults.NextErase();
    if (faults.Hit(faults.config().nakErase, ordinal)) {
        faults.Fired("nak-erase");
        return Error(cmd, boot_error::kErase);
    }
    const FlashResult r = flash_.Erase(block);
    if (r == FlashResult::Protected) services_.Violation("erase in the boot area at " + Hex32(block.start));
    if (r == FlashResult::OutOfRange) return Error(cmd, boot_error::kAddress);
    if (r != FlashResult::Ok) return Error(cmd, boot_error::kErase);
    // The configured time is for 0x800 bytes, so a block of 0x8000 takes 16 times as long. The
    // product is formed in 64 bits to keep it from wrapping.
    services_.Busy(uint64_t{config_.times.blockEraseUs} * block.size / 0x800);
    if (faults.Hit(faults.config().dropErase, ordinal)) {
        faults.Fired("drop-erase-ack");
        return;
    }
    Ack(0x06);
}

// The request holds area, start and length, 1 + 4 + 4 = 9 data bytes. The reply begins with 0x52
// for either command code and has a 4-byte length, so it is not bound by the one-byte size that
// limits Inquiry.
void BootProgram::MemoryRead(uint8_t cmd, const std::vector<uint8_t>& f) {
    if (f[1] != 9) return Error(cmd, boot_error::kDataLength);
    const uint8_t area = f[2];
    const uint32_t start = Be32(&f[3]);
    const uint32_t length = Be32(&f[7]);
    if (length == 0) return Error(cmd, boot_error::kDataLength);
    if (area != 0x01) return Error(cmd, boot_error::kAddress);  // only the user area exists
    auto bytes = flash_.Read(start, length);
    if (!bytes) return Error(cmd, boot_error::kAddress);
    std::vector<uint8_t> reply = {0x52};
    PutBe32(reply, length);
    reply.insert(reply.end(), bytes->begin(), bytes->end());
    reply.push_back(BootSum(reply));
    error_ = boot_error::kNone;
    services_.Reply(reply);
}

// One inquiry reply holds at most 31 areas; the count says how many blocks there are in all.
std::vector<uint8_t> BootProgram::EraseBlockInfo() const {
    const auto blocks = EraseBlocks(config_.cpu, flash_.romStart());
    // The count travels in one byte and is therefore capped at 255.
    std::vector<uint8_t> d = {static_cast<uint8_t>(std::min<size_t>(blocks.size(), 255))};
    // An area takes 8 bytes, so 31 of them need 1 + 31 * 8 = 249, which fits Inquiry's size byte;
    // a 32nd would make 257.
    for (size_t i = 0; i < blocks.size() && i < 31; ++i) {
        PutBe32(d, blocks[i].start);
        // The end address is inclusive: 0x800 bytes from 0xFFFFF000 end at 0xFFFFF7FF.
        PutBe32(d, blocks[i].start + blocks[i].size - 1);
    }
    return d;
}

}  // namespace vk6sim
