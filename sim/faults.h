// Faults the simulated R/W can be told to show, each independent, deterministic for a given seed.
// Ordinals (erase k, page n) count commands from 1 over the whole run and fire once, so a retried update
// runs clean.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "sim/line_model.h"

namespace vk6sim {

struct FaultConfig {
    bool silent = false;              // answers nothing at all
    uint32_t onlySpeed = 0;           // understands only this line speed (0: off)
    bool ackSecondModeSet = false;    // the first mode-set frame is lost
    bool noRomVersion = false;        // the ROM version request stays unanswered
    std::string reportedVersion;      // reported instead of the version block's (empty: off)
    bool otherModel = false;          // reports another module's name
    bool rejectProgramCode = false;   // refuses the program-mode code, whatever it is
    bool refuseBitRateMatch = false;  // boot program never answers the 0x00 bytes
    uint32_t nakErase = 0;            // k-th block erase answered with an error
    uint32_t dropErase = 0;      // k-th block erase done, its acknowledgement lost (lineFaultTimes in a row)
    uint32_t nakPage = 0;        // n-th page answered with an error
    uint32_t dropPage = 0;       // n-th page programmed, its acknowledgement lost
    uint32_t corruptPage = 0;    // n-th page programmed with one byte changed, acknowledged
    uint32_t crcBlindPage = 0;   // n-th page programmed with a change the 16-bit CRC cannot see
    uint32_t sumBlindPage = 0;   // n-th page programmed with a change neither the CRC nor the sum sees
    bool blankCheckTop = false;  // the user-area blank check counts the top 16 KB too
    bool wrongCrc = false;       // 0x9F answers a CRC that does not match the flash
    uint32_t powerCutAfterPage = 0;  // power lost right after programming the n-th page
    bool refuseEepromInit = false;   // EEPROM initialise answered with an error status
    double corruptRate = 0.0;        // probability that a byte on the wire (either way) is damaged
    uint32_t garbleAbove = 0;        // every byte on a line faster than this is damaged (0: off)
    uint32_t replyDelayMs = 0;       // every reply starts this late
    uint32_t matchReplyDelayMs = 0;  // the answers to the bit-rate matching zeros start this late
    uint32_t replySplit = 0;         // replies leave in pieces of this many bytes ...
    uint32_t replySplitGapMs = 50;   // ... with this gap between them

    // --- one frame or answer damaged on the line, by ordinal: each fires on the n-th of what it names
    // and on lineFaultTimes - 1 more in a row after it (a page sent again is the next page frame)
    uint32_t damagePageAck = 0;       // n-th page programmed as sent, its acknowledgement damaged on the way
    uint32_t losePage = 0;            // n-th page frame lost on the line: nothing programmed, no answer
    uint32_t partPageLoseAck = 0;     // n-th page programmed only up to its middle, its acknowledgement lost
    uint32_t badSumPage = 0;          // n-th page frame arrives with its checksum damaged: error 0x11
    uint32_t damageCrcReply = 0;      // n-th checksum answer leaves with its first byte damaged
    uint32_t damageCrcValue = 0;      // n-th checksum answer leaves with its CRC's low byte damaged
    uint32_t damageSumReply = 0;      // n-th user-area sum answer leaves with its checksum byte damaged
    uint32_t damageReadReply = 0;     // n-th memory read answer leaves with its checksum byte damaged
    uint32_t damageVersionReply = 0;  // n-th ROM version answer leaves with a version character damaged
    uint32_t loseEepromWriteAck = 0;  // n-th EEPROM write done, its answer lost
    uint32_t lineFaultTimes = 1;      // how many in a row each of the above fires on
    // Line models (sim/line_model.*): what happens to a byte on the wire, either way, besides the damaged
    // bit above. Each is off at 0.
    double lostRate = 0.0;                   // probability that a byte never arrives
    double extraRate = 0.0;                  // probability that a byte is followed by one the line made up
    double speedDamageRate = 0.0;            // probability that a byte is damaged at the reference speed,
    uint32_t speedDamageReference = 115200;  // this (bit/s); at another speed it is scaled by
    double speedDamageExponent = 1.0;        // (speed / reference)^exponent, at most 1
    double burstRate = 0.0;                  // probability that a burst of damage starts at a byte:
    uint32_t burstLength = 8;                // it damages this many bytes in a row

    bool Any() const;
};

// Run-time side: ordinals, the random source and what has fired.
class FaultState {
  public:
    FaultState(const FaultConfig& config, uint64_t seed) : config_(config), rng_(seed), line_(seed) {}
    const FaultConfig& config() const { return config_; }

    // Counts one command of the kind and tells whether `ordinal` (1-based, 0 = never) is hit now.
    bool Hit(uint32_t ordinal, uint32_t count) const { return ordinal != 0 && ordinal == count; }
    uint32_t NextErase() { return ++erases_; }
    uint32_t NextPage() { return ++pages_; }
    uint32_t NextModeSet() { return ++modeSets_; }

    // Bit damage on the wire at the line's speed; returns the byte as it arrives.
    uint8_t MaybeCorrupt(uint8_t byte, uint32_t lineSpeed);
    // The byte as the line delivers it: the damaged bit, then the line models (lost, made up, ...).
    LineDelivery Carry(uint8_t byte, uint32_t lineSpeed, LineDirection direction);
    uint32_t Random(uint32_t bound) { return std::uniform_int_distribution<uint32_t>(0, bound - 1)(rng_); }

    // The ordinal line faults: Next counts one of a kind; HitsRun tells whether a fault of that ordinal
    // fires on the count (on lineFaultTimes in a row from the ordinal on).
    enum class Counted { PageFrame, PageProgrammed, Checksum, Sum, MemoryRead, Version, EepromWrite, kCount };
    uint32_t Next(Counted what) { return ++lineCounts_[static_cast<size_t>(what)]; }
    bool HitsRun(uint32_t ordinal, uint32_t count) const {
        return ordinal != 0 && count >= ordinal &&
               count - ordinal < std::max<uint32_t>(1, config_.lineFaultTimes);
    }

    void Fired(const std::string& what) { ++fired_[what]; }
    const std::map<std::string, uint64_t>& fired() const { return fired_; }

  private:
    FaultConfig config_;
    std::mt19937_64 rng_;
    LineModels line_;
    uint32_t erases_ = 0;
    uint32_t pages_ = 0;
    uint32_t modeSets_ = 0;
    std::array<uint32_t, static_cast<size_t>(Counted::kCount)> lineCounts_{};
    std::map<std::string, uint64_t> fired_;
};

}  // namespace vk6sim
