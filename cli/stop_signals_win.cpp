#include <windows.h>

#include <csignal>

#include "cli/stop_signals.h"

namespace {

// Set by the first stop and never reset: every idle pause wakes at once, now and later.
HANDLE g_stopEvent = nullptr;

// Console events as the signals the POSIX build reports for them.
int SignalFor(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
            return SIGINT;
        case CTRL_BREAK_EVENT:
            return SIGTERM;
        default:
            return 1;  // the console closed or the user logs off: as SIGHUP
    }
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    const int signal = SignalFor(event);
    if (NoteStopSignal(signal)) {
        if (g_stopEvent) SetEvent(g_stopEvent);
        return TRUE;
    }
    if (AbortMayProceed(signal)) AbortNow(signal);
    return TRUE;  // a write under way ends the process when it is done
}

}  // namespace

void AbortNow(int signal) {
    ExitProcess(static_cast<UINT>(StopExitCode(signal)));
}

void InstallStopSignals() {
    if (!g_stopEvent) g_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

QString StopSignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return QStringLiteral("Ctrl-C");
        case SIGTERM:
            return QStringLiteral("Ctrl-Break");
    }
    return QStringLiteral("console closed");
}

void RemoveOnAbort(const QString&) {
    // Windows removes nothing for us at ExitProcess; the link directory is a POSIX device-path feature.
}

bool WaitForStopSignal(int ms) {
    if (StopSignal() != 0) return true;
    if (g_stopEvent)
        WaitForSingleObject(g_stopEvent, static_cast<DWORD>(ms));
    else
        Sleep(static_cast<DWORD>(ms));
    return StopSignal() != 0;
}
