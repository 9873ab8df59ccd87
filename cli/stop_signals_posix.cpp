#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <QFile>
#include <array>
#include <atomic>
#include <cstring>

#include "cli/stop_signals.h"

namespace {

// Paths kept as plain bytes: the handler may only call async-signal-safe functions.
constexpr size_t kMaxAbortPaths = 64;
constexpr size_t kMaxPathBytes = 4096;
std::array<std::array<char, kMaxPathBytes>, kMaxAbortPaths> g_abortPaths{};
std::atomic<size_t> g_abortPathCount{0};
// The first stop writes one byte here and nobody reads it: the pipe stays readable, so every idle pause
// (one per station port) wakes at once, now and later.
int g_stopPipe[2] = {-1, -1};

void OnStopSignal(int signal) {
    if (NoteStopSignal(signal)) {  // the first one: stop at a safe point
        if (g_stopPipe[1] >= 0) {
            [[maybe_unused]] const ssize_t woken = write(g_stopPipe[1], "s", 1);
        }
        return;
    }
    if (AbortMayProceed(signal)) AbortNow(signal);
}

}  // namespace

void AbortNow(int signal) {
    const size_t count = g_abortPathCount.load();
    for (size_t i = 0; i < count; ++i) {
        if (unlink(g_abortPaths[i].data()) != 0) rmdir(g_abortPaths[i].data());
    }
    static const char kLine[] = "\nvk6update-cli: stopped at once by a second signal\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    _exit(StopExitCode(signal));
}

void InstallStopSignals() {
    if (g_stopPipe[0] < 0 && pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_stopPipe[0] = g_stopPipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // the event loop's polls and the port's reads simply go on
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

QString StopSignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return QStringLiteral("SIGINT");
        case SIGTERM:
            return QStringLiteral("SIGTERM");
        case SIGHUP:
            return QStringLiteral("SIGHUP");
    }
    return QStringLiteral("signal %1").arg(signal);
}

void RemoveOnAbort(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    const size_t index = g_abortPathCount.load();
    if (index >= kMaxAbortPaths || static_cast<size_t>(bytes.size()) >= kMaxPathBytes) return;
    std::memcpy(g_abortPaths[index].data(), bytes.constData(), static_cast<size_t>(bytes.size()));
    g_abortPaths[index][static_cast<size_t>(bytes.size())] = '\0';
    g_abortPathCount.store(index + 1);
}

bool WaitForStopSignal(int ms) {
    if (StopSignal() != 0) return true;
    if (g_stopPipe[0] < 0) {
        usleep(static_cast<useconds_t>(ms) *
               1000);  // no pipe (the handlers are not installed): a plain pause
    } else {
        pollfd fd{g_stopPipe[0], POLLIN, 0};
        poll(&fd, 1, ms);  // a signal landing here ends the poll early (EINTR): the flag says why
    }
    return StopSignal() != 0;
}
