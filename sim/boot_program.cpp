/*
 * Turns the bytes from the line into commands and sends their answers. OnByte deals with bit-rate
 * matching and the new rate's confirmation byte by byte; in the other phases it gathers bytes in
 * buffer_ until BootFrameLength finds a whole frame. That frame passes the line faults, then
 * Handle checks it and calls the handler from its table row. phase_ decides what is accepted, and
 * error_ keeps the last outcome for the status inquiry. Tick must be called as time passes, or a
 * broken-off frame would stay in front of the next one.
 */
#include "sim/boot_program.h"

#include <algorithm>

#include "sim/checksums.h"

namespace vk6sim {

// Only references are kept, so config, flash and services must outlive this object.
BootProgram::BootProgram(const SimConfig& config, FlashModel& flash, DeviceServices& services)
    : config_(config), profile_(ProfileFor(config.cpu)), flash_(flash), services_(services) {}

void BootProgram::Reset() {
    phase_ = BootPhase::Unmatched;
    error_ = boot_error::kNone;
    listenSpeed_ = 0;
    zeros_ = 0;
    buffer_.clear();
}

// Not every phase reports its own value: PhaseSet needs distinct values, so NewRateConfirm is 0x14
// inside but reported as 0x13, and IdCheckWait is 0x20 but reported as 0x1F.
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

// The gap is measured from the latest byte, so each new byte moves the deadline on.
std::optional<TimePoint> BootProgram::PartialDeadline() const {
    if (buffer_.empty()) return std::nullopt;
    return lastByte_ + std::chrono::milliseconds(config_.times.frameGapMs);
}

// A frame that stalls is logged and dropped without an answer; phase_ and error_ stay as they are.
void BootProgram::Tick(TimePoint now) {
    if (auto deadline = PartialDeadline(); deadline && now >= *deadline) {
        services_.Frame(buffer_, "Incomplete");
        buffer_.clear();
    }
}

void BootProgram::Ack(uint8_t value) {
    error_ = boot_error::kNone;
    services_.Reply({value});
}

// A command that already has its top bit set is echoed unchanged: 0x10 is answered with 0x90, but
// 0x9D with 0x9D.
void BootProgram::Error(uint8_t cmd, uint8_t code) {
    error_ = code;
    services_.Reply({ErrorReplyFor(cmd), code});
}

// The row must have a reply byte, and the data at most 255 bytes. With reply 0x40 and the single
// data byte 0x00 the answer is 0x40 0x01 0x00 0xBF, which sums to 0x100.
void BootProgram::Inquiry(const BootCommand& c, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> reply;
    reply.reserve(data.size() + 3);
    reply.push_back(*c.reply);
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
            // A setting of 0 counts as 1. With 3, the first two zeros stay unanswered and the
            // third fixes the speed.
            if (++zeros_ < std::max<uint32_t>(1, config_.bitRateMatchZeros)) return;
            listenSpeed_ = lineSpeed;  // the measured bit rate
            phase_ = BootPhase::AwaitConfirm55;
            Ack(0x00);
            return;
        case BootPhase::AwaitConfirm55:
            services_.Frame({byte}, "BitRateMatch");
            // The tool may still be sending zeros after the match, so further ones get the same
            // answer.
            if (byte == 0x00) return Ack(0x00);
            if (byte == 0x55) {
                phase_ = BootPhase::DeviceSelectWait;
                return Ack(0xE6);
            }
            services_.Reply({0xFF});  // at the matched speed, before the UART forgets it
            Reset();
            // Set after Reset, which would clear it.
            error_ = boot_error::kBitRateMatch;
            return;
        case BootPhase::NewRateConfirm:
            services_.Frame({byte}, "NewBitRateConfirm");
            // A wrong byte gets no answer and leaves the phase alone, so a later 0x06 still
            // confirms.
            if (byte != kBootAck) {
                error_ = boot_error::kBitRateMatch;
                return;
            }
            phase_ = BootPhase::TransitionWait;
            return Ack(kBootAck);
        default:
            break;
    }
    buffer_.push_back(byte);
    const size_t need = BootFrameLength(buffer_);
    if (need == 0 || buffer_.size() < need) return;
    std::vector<uint8_t> frame;
    // Empties buffer_ before the handler runs, so the next byte starts a new frame whatever the
    // handler does.
    frame.swap(buffer_);
    if (DamagedOnTheLine(frame)) return;
    Handle(frame);
}

// Only page frames with data take an ordinal. False means the frame goes on to Handle, perhaps
// with its checksum altered.
bool BootProgram::DamagedOnTheLine(Frame& frame) {
    const BootCommand* c = FindBootCommand(frame[0]);
    if (c == nullptr || c->frame.kind != FrameShape::kPage || IsEndMarker(*c, frame)) return false;
    FaultState& faults = services_.faults();
    const FaultConfig& f = faults.config();
    const uint32_t ordinal = faults.Next(FaultState::Counted::PageFrame);
    if (faults.HitsRun(f.losePage, ordinal)) {
        faults.Fired("lose-page");
        services_.Frame(frame, "Lost");
        return true;
    }
    if (faults.HitsRun(f.badSumPage, ordinal)) {
        faults.Fired("bad-sum-page");
        frame.back() ^= 0x01;  // the sum check answers it with error 0x11
    }
    return false;
}

void BootProgram::Handle(const Frame& f) {
    const uint8_t cmd = f[0];
    const BootCommand* c = FindBootCommand(cmd);
    services_.Frame(f, FrameLogName(c, f));
    // The sum first, then the phase, then the size byte; only then does the command itself look.
    if (f.size() > 1) {
        // A lone command byte carries no checksum and skips this. 0x10 0x01 0x02 0xED sums to
        // 0x100, whose low byte is 0, and passes.
        unsigned sum = 0;
        for (uint8_t b : f) sum += b;
        if ((sum & 0xFF) != 0) return Error(cmd, boot_error::kChecksum);
    }
    if (c == nullptr || !Accepts(*c)) return Error(cmd, boot_error::kCommand);
    // The handlers index into the data without checking its length, so a wrong size must stop
    // here.
    if (c->frame.kind == FrameShape::kSizeByte && f[1] != c->frame.dataSize)
        return Error(cmd, boot_error::kDataLength);
    (this->*c->handler)(*c, f);
}

// The exception admits the command but leaves phase_ alone; the handler moves it on if it
// succeeds.
bool BootProgram::Accepts(const BootCommand& c) const {
    if (c.phases.Has(phase_)) return true;
    // A chip whose clock mode is optional goes on to the bit rate without one.
    return phase_ == BootPhase::ClockModeWait && profile_.clockModeOptional &&
           c.phases.Has(BootPhase::BitRateWait);
}

void BootProgram::Restart(const BootCommand& c, const Frame&) {
    // Answered first, while the session that asked is still up.
    Ack(c);
    services_.Restart();
}

}  // namespace vk6sim
