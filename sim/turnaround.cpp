/*
 * Turns the gaps between a finished reply and the host's next bytes into count, mean and
 * percentile figures. The meter holds at most one open reply end, which the next host bytes close;
 * the summary sorts its own copy of the samples.
 */
#include "sim/turnaround.h"

#include <algorithm>
#include <numeric>

namespace vk6sim {

namespace {

// Nearest rank: the smallest sample with at least `percent` % of the samples at or below it.
std::chrono::nanoseconds Rank(const std::vector<std::chrono::nanoseconds>& sorted, unsigned percent) {
    // Rounds up in integers: 10 samples at 99 % give (990 + 99) / 100 = 10, the largest.
    const size_t rank = (sorted.size() * percent + 99) / 100;
    return sorted[std::max<size_t>(rank, 1) - 1];
}

}  // namespace

TurnaroundSummary SummarizeTurnarounds(std::vector<std::chrono::nanoseconds> samples) {
    TurnaroundSummary s;
    const auto pauses = std::partition(samples.begin(), samples.end(),
                                       [](std::chrono::nanoseconds t) { return t < kTurnaroundPauseFrom; });
    s.pauses = static_cast<uint64_t>(samples.end() - pauses);
    samples.erase(pauses, samples.end());
    s.count = samples.size();
    // With nothing but pauses the figures stay zero; the division and back() below need a sample.
    if (samples.empty()) return s;
    std::sort(samples.begin(), samples.end());
    const auto total = std::accumulate(samples.begin(), samples.end(), std::chrono::nanoseconds(0));
    s.mean = total / static_cast<int64_t>(samples.size());
    s.median = Rank(samples, 50);
    s.p99 = Rank(samples, 99);
    s.max = samples.back();
    return s;
}

void TurnaroundMeter::HostSent(TimePoint at) {
    if (!replyEnd_) return;
    samples_.push_back(std::max(std::chrono::duration_cast<std::chrono::nanoseconds>(at - *replyEnd_),
                                std::chrono::nanoseconds(0)));
    // Consumed, so further reads of the same host frame add no sample.
    replyEnd_.reset();
}

}  // namespace vk6sim
