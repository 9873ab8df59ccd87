// Stops on Windows come as console control events, handled on a thread the system starts for each. They
// are reported as the POSIX signals a terminal gives for the same act, so that the exit status, the JSON
// and the lines read the same everywhere: Ctrl-C is SIGINT (130), Ctrl-Break SIGTERM (143, the "stop"
// that another program can send to the console with GenerateConsoleCtrlEvent), and a closed console
// window SIGHUP (129). A closed pipe raises nothing on Windows: the write reports the error.
//
// A console that is closed gives the process only a few seconds (about five) after the event, however the
// handler returns: the handler asks the run to stop and then waits, so that the run reaches its next safe
// point and ends by itself if it can; when the time is up the system ends the process where it is. The
// logoff and shutdown events reach no program that has windows or loads the window libraries (Qt does),
// so they are not counted on.
#include <windows.h>

#include <QDir>
#include <array>
#include <atomic>
#include <cstring>
#include <string>

#include "cli/stop_signals.h"

namespace {

// The numbers the exit status is made from: those of POSIX, whatever the C runtime here calls them.
constexpr int kSigHup = 1;
constexpr int kSigInt = 2;
constexpr int kSigTerm = 15;

// Paths kept as plain wide characters: the second stop may come while the main thread holds any lock.
constexpr size_t kMaxAbortPaths = 64;
constexpr size_t kMaxPathChars = 4096;
std::array<std::array<wchar_t, kMaxPathChars>, kMaxAbortPaths> g_abortPaths{};
std::atomic<size_t> g_abortPathCount{0};

// Set by the first stop and never reset: every idle pause wakes at once, now and later.
HANDLE g_stopEvent = nullptr;

int SignalFor(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
            return kSigInt;
        case CTRL_BREAK_EVENT:
            return kSigTerm;
        default:
            return kSigHup;  // the console window closed (or the session ends)
    }
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    const int signal = SignalFor(event);
    if (NoteStopSignal(signal)) {  // the first one: stop at a safe point
        if (g_stopEvent) SetEvent(g_stopEvent);
    } else if (AbortMayProceed(signal)) {
        AbortNow(signal);
    }
    if (signal == kSigHup) {
        // Returning ends the process at once: hold on while the run goes to its safe point. The process
        // ends from its main thread, or by the system when its few seconds are up.
        Sleep(INFINITE);
    }
    return TRUE;  // handled: no default handler ends the process; a pending second stop ends it later
}

void WriteToStderr(const char* text, DWORD length) {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (err != nullptr && err != INVALID_HANDLE_VALUE) WriteFile(err, text, length, &written, nullptr);
}

}  // namespace

void AbortNow(int signal) {
    const size_t count = g_abortPathCount.load();
    for (size_t i = 0; i < count; ++i) {
        const wchar_t* path = g_abortPaths[i].data();
        if (!DeleteFileW(path)) RemoveDirectoryW(path);
    }
    static const char kLine[] = "\nvk6update-cli: stopped at once by a second signal\n";
    WriteToStderr(kLine, sizeof kLine - 1);
    // As _exit on POSIX: no exit handlers, no library clean-up that might wait for a lock a stopped thread
    // holds.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(StopExitCode(signal)));
    ExitProcess(static_cast<UINT>(StopExitCode(signal)));
}

void InstallStopSignals() {
    if (!g_stopEvent) g_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A process started with Ctrl-C ignored (a new process group) takes it again, as sigaction does on POSIX.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

QString StopSignalName(int signal) {
    switch (signal) {
        case kSigInt:
            return QStringLiteral("SIGINT");
        case kSigTerm:
            return QStringLiteral("SIGTERM");
        case kSigHup:
            return QStringLiteral("SIGHUP");
    }
    return QStringLiteral("signal %1").arg(signal);
}

void RemoveOnAbort(const QString& path) {
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const size_t index = g_abortPathCount.load();
    if (index >= kMaxAbortPaths || native.size() >= kMaxPathChars) return;
    std::memcpy(g_abortPaths[index].data(), native.c_str(), (native.size() + 1) * sizeof(wchar_t));
    g_abortPathCount.store(index + 1);
}

bool WaitForStopSignal(int ms) {
    if (StopSignal() != 0) return true;
    if (g_stopEvent)
        WaitForSingleObject(g_stopEvent, static_cast<DWORD>(ms));
    else
        Sleep(static_cast<DWORD>(ms));  // no event (the handlers are not installed): a plain pause
    return StopSignal() != 0;
}
