#include "cli/stop_signals.h"

#include <atomic>

namespace {

std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");
// Writes under way that a second signal must not cut, and the second signal that waits for them.
std::atomic<int> g_abortHolds{0};
std::atomic<int> g_pendingAbort{0};

}  // namespace

bool NoteStopSignal(int signal) {
    int none = 0;
    return g_stopSignal.compare_exchange_strong(none, signal);
}

int StopSignal() {
    return g_stopSignal.load();
}

int StopExitCode(int signal) {
    return 128 + signal;
}

bool AbortMayProceed(int signal) {
    // Noted first, then the holds read: a hold taken meanwhile sees the note when it is released.
    g_pendingAbort.store(signal);
    return g_abortHolds.load() == 0;
}

AbortHold::AbortHold() {
    g_abortHolds.fetch_add(1);
}

AbortHold::~AbortHold() {
    if (g_abortHolds.fetch_sub(1) == 1) {
        if (const int signal = g_pendingAbort.load(); signal != 0) AbortNow(signal);
    }
}
