// How often a run had to ask again: every retry the tool makes on a damaged line is one that is safe to
// make (the chip did nothing, or what it did is read back before anything goes on), and each is counted
// here by its cause. The count goes into the outcome, the JSON report and the audit line, so that a line
// supervisor sees a cable or adapter that is getting worse before it fails updates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum class RetryCause : uint8_t {
    ChecksumError,  // the boot program answered its checksum error: the frame arrived damaged, sent again
    BootReply,      // a boot inquiry's reply (CRC, sum, memory read) damaged or missing: asked again
    PageAcknowledgement,   // a page's acknowledgement damaged or missing: the page read back, then settled
    VerifyMismatch,        // the verify did not match: the pages read back, those that differ written again
    ReaderReply,           // a reply of the R/W's own protocol damaged or missing: asked again
    EepromWrite,           // an EEPROM write's acknowledgement lost: read back, written again if it differs
    LinkProof,             // the link proof met a damaged reply before any erase: a slower rate tried
    EraseAcknowledgement,  // a block erase's acknowledgement damaged or missing: the block erased again
};
inline constexpr size_t kRetryCauseCount = 8;

// A stable token for reports: "checksum-error", "boot-reply", "page-ack", "verify-mismatch",
// "reader-reply", "eeprom-write", "link-proof", "erase-ack".
const char* RetryCauseToken(RetryCause cause);

class RetryCount {
  public:
    void Add(RetryCause cause) { ++counts_[Index(cause)]; }
    int Of(RetryCause cause) const { return counts_[Index(cause)]; }
    int Total() const {
        int total = 0;
        for (const int n : counts_) total += n;
        return total;
    }
    bool Any() const { return Total() != 0; }
    void Clear() { counts_.fill(0); }
    // What was added since `earlier` (a count taken from this one before).
    RetryCount Since(const RetryCount& earlier) const {
        RetryCount d;
        for (size_t i = 0; i < kRetryCauseCount; ++i) d.counts_[i] = counts_[i] - earlier.counts_[i];
        return d;
    }
    bool operator==(const RetryCount&) const = default;
    // Calls visit(cause, count) for each cause counted at least once, in the order of RetryCause.
    template <typename Visit>
    void ForEachCounted(Visit&& visit) const {
        for (size_t i = 0; i < kRetryCauseCount; ++i)
            if (counts_[i] != 0) visit(static_cast<RetryCause>(i), counts_[i]);
    }

  private:
    static size_t Index(RetryCause cause) { return static_cast<size_t>(cause); }
    std::array<int, kRetryCauseCount> counts_{};
};
