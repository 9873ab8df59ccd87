#include "cli/stop_signals.h"

#include <atomic>

namespace {

std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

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
