#include <windows.h>

#include <csignal>

#include "cli/stop_signals.h"

namespace {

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
    if (NoteStopSignal(signal)) return TRUE;
    ExitProcess(static_cast<UINT>(StopExitCode(signal)));
}

}  // namespace

void InstallStopSignals() {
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
