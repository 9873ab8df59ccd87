// The host's turnaround as the module sees it: from the moment the last byte of a complete reply was handed
// to the line to the moment the first byte of the host's next frame was taken from it. Only exchanges where
// the reply was complete and the host then sent count. Pure: times come from the caller.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/device_services.h"

namespace vk6sim {

// A host that stays silent longer than this after a reply is pausing on purpose (a reset wait, a settle
// time) or waiting out a timeout: such gaps are counted apart and kept out of the figures.
inline constexpr std::chrono::milliseconds kTurnaroundPauseFrom{10};

struct TurnaroundSummary {
    uint64_t count = 0;   // turnarounds in the figures below
    uint64_t pauses = 0;  // gaps of kTurnaroundPauseFrom or more, not in the figures
    std::chrono::nanoseconds mean{0};
    std::chrono::nanoseconds median{0};
    std::chrono::nanoseconds p99{0};
    std::chrono::nanoseconds max{0};
};

// Nearest-rank statistics over the turnarounds shorter than kTurnaroundPauseFrom.
TurnaroundSummary SummarizeTurnarounds(std::vector<std::chrono::nanoseconds> samples);

class TurnaroundMeter {
  public:
    // The module has more to send: a reply is not complete yet.
    void ReplyPending() { replyEnd_.reset(); }
    // The last byte the module had to send was handed to the line at `at`.
    void ReplyEnded(TimePoint at) { replyEnd_ = at; }
    // The host's bytes were taken from the line at `at`; the first after a complete reply is a sample.
    void HostSent(TimePoint at);
    TurnaroundSummary Summary() const { return SummarizeTurnarounds(samples_); }

  private:
    std::optional<TimePoint> replyEnd_;
    std::vector<std::chrono::nanoseconds> samples_;
};

}  // namespace vk6sim
