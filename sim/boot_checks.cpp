// The program/erase state's commands that only look at the flash: blank and sum checks, memory read and
// the module's checksum. The blank-check and CRC faults act here.
#include "sim/big_endian.h"
#include "sim/boot_program.h"
#include "sim/checksums.h"

namespace vk6sim {

void BootProgram::CheckUserBootAreaBlank(const BootCommand& c, const Frame&) {
    Ack(c);  // an absent user boot area holds nothing
}

// The busy time is spent whatever the outcome. A flash that is not blank is answered with an error
// for this command, not with an acknowledgement.
void BootProgram::CheckUserAreaBlank(const BootCommand& c, const Frame&) {
    services_.Busy(config_.times.blankCheckUs);
    if (services_.faults().config().blankCheckTop) {
        // The whole user area, the resident boot program's top included: never blank while it is there.
        services_.faults().Fired("blank-check-top");
        // A byte is at most 0xFF, so the sum reaches 0xFF times the size only when every byte is
        // erased: 4 bytes would need 0x3FC.
        if (flash_.ByteSum() == 0xFFu * flash_.romSize()) return Ack(c);
        return Error(c.command, boot_error::kNotErased);
    }
    if (flash_.UserAreaBlank()) return Ack(c);
    Error(c.command, boot_error::kNotErased);
}

// Answers a sum of zero in four bytes, the same width as the sum SumUserArea sends.
void BootProgram::SumUserBootArea(const BootCommand& c, const Frame&) {
    Inquiry(c, {0, 0, 0, 0});
}

void BootProgram::SumUserArea(const BootCommand& c, const Frame&) {
    services_.Busy(config_.times.checksumUs);
    std::vector<uint8_t> d;
    PutBe32(d, flash_.ByteSum());
    FaultState& faults = services_.faults();
    // Next() is evaluated for every sum command, whether or not the reply is damaged, so the
    // fault's run is matched against a count of all of them.
    if (faults.HitsRun(faults.config().damageSumReply, faults.Next(FaultState::Counted::Sum))) {
        faults.Fired("damage-sum-reply");
        // Built by hand because the checksum has to be wrong: reply code, size 4, the four sum
        // bytes, then the right checksum with its lowest bit flipped. The sum itself stays
        // correct.
        std::vector<uint8_t> reply = {*c.reply, static_cast<uint8_t>(d.size())};
        reply.insert(reply.end(), d.begin(), d.end());
        reply.push_back(static_cast<uint8_t>(BootSum(reply) ^ 0x01));
        error_ = boot_error::kNone;
        return services_.Reply(reply);
    }
    Inquiry(c, d);
}

void BootProgram::SumDataArea(const BootCommand& c, const Frame&) {
    Inquiry(c, {0, 0, 0, 0});
}

// The frame holds the command, a size byte of 9, the area in f[2], the start in f[3] to f[6], the
// length in f[7] to f[10], and a checksum.
void BootProgram::ReadMemory(const BootCommand& c, const Frame& f) {
    const uint8_t area = f[2];
    const uint32_t start = Be32(&f[3]);
    const uint32_t length = Be32(&f[7]);
    // Tested before the area, so a zero length in a wrong area is reported as a length error.
    if (length == 0) return Error(c.command, boot_error::kDataLength);
    if (area != 0x01) return Error(c.command, boot_error::kAddress);  // only the user area exists
    auto bytes = flash_.Read(start, length);
    if (!bytes) return Error(c.command, boot_error::kAddress);
    // The length goes out in four bytes rather than one, then the data, then a checksum over all
    // that precedes it.
    std::vector<uint8_t> reply = {*c.reply};
    PutBe32(reply, length);
    reply.insert(reply.end(), bytes->begin(), bytes->end());
    reply.push_back(BootSum(reply));
    FaultState& faults = services_.faults();
    if (faults.HitsRun(faults.config().damageReadReply, faults.Next(FaultState::Counted::MemoryRead))) {
        faults.Fired("damage-read-reply");
        // Done after the checksum was added, so only the checksum byte is wrong and the data is
        // intact.
        reply.back() ^= 0x01;
    }
    error_ = boot_error::kNone;
    services_.Reply(reply);
}

void BootProgram::AnswerChecksum(const BootCommand& c, const Frame&) {
    services_.Busy(config_.times.checksumUs);
    uint16_t crc = flash_.Crc();
    if (services_.faults().config().wrongCrc) {
        services_.faults().Fired("wrong-crc");
        // Changes both bytes: 0x1234 becomes 0x486E. The reply is still well formed, only its
        // value is wrong.
        crc ^= 0x5A5A;
    }
    std::vector<uint8_t> reply = {*c.reply, static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc & 0xFF)};
    FaultState& faults = services_.faults();
    // Taken once and used for both faults below, so that they count the same command; a second
    // Next() would count it twice.
    const uint32_t ordinal = faults.Next(FaultState::Counted::Checksum);
    if (faults.HitsRun(faults.config().damageCrcReply, ordinal)) {
        faults.Fired("damage-crc-reply");
        // Spoils the reply code, not the value: 0x9F goes out as 0x9E.
        reply[0] ^= 0x01;
    }
    if (faults.HitsRun(faults.config().damageCrcValue, ordinal)) {
        faults.Fired("damage-crc-value");
        // Spoils the low byte of the value and leaves the reply code alone. These three bytes
        // carry no checksum that would show the change.
        reply[2] ^= 0x01;
    }
    error_ = boot_error::kNone;
    services_.Reply(reply);
}

}  // namespace vk6sim
