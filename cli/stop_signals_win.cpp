#include <windows.h>

#include <atomic>
#include <csignal>

#include "stop_signals.h"

namespace {

std::atomic<int> g_stopSignal{0};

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
    int none = 0;
    if (g_stopSignal.compare_exchange_strong(none, signal)) return TRUE;
    ExitProcess(static_cast<UINT>(128 + signal));
}

}  // namespace

void InstallStopSignals() {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int StopSignal() {
    return g_stopSignal.load();
}

int StopExitCode(int signal) {
    return 128 + signal;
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
