// Ctrl-C, kill and a closed terminal while the tool drives a module. The first SIGINT, SIGTERM or SIGHUP
// (Ctrl-C, Ctrl-Break or a closed console on Windows, under the same names and numbers) only asks the run to
// stop at its next safe point; a second one ends the process at once, after removing the temporary files
// registered here. A closed output pipe never ends a run: SIGPIPE is ignored and the write reports the
// error instead. Windows gives a process whose console was closed a few seconds only: a run that needs
// longer to reach its safe point is ended by the system.
#pragma once

#include <QString>

void InstallStopSignals();
// The signal that asked the run to stop; 0 while none has.
int StopSignal();
// An idle pause that a stop ends at once: true when a stop was asked for (before or during the pause).
bool WaitForStopSignal(int ms);
// The exit status of a run a signal stopped: 128 + its number (130 SIGINT, 143 SIGTERM, 129 SIGHUP).
int StopExitCode(int signal);
// "SIGINT", "SIGTERM", "SIGHUP" (on Windows too: the JSON reads the same everywhere).
QString StopSignalName(int signal);
// The platform's handler reports each signal here: true for the first one (stop at a safe point), false
// for any later one (end at once). Safe in a signal handler.
bool NoteStopSignal(int signal);
// A second signal that comes while a record is being written (an audit line) waits for the write: the
// process then ends when the last hold is released. The platform's handler asks here before it ends the
// process: true when it may end it now. Safe in a signal handler.
bool AbortMayProceed(int signal);
// Holds off the end of the process by a second signal while it lives.
class AbortHold {
  public:
    AbortHold();
    ~AbortHold();
    AbortHold(const AbortHold&) = delete;
    AbortHold& operator=(const AbortHold&) = delete;
};
// Ends the process at once for a second signal (the platform's part: temporary files removed, the line).
[[noreturn]] void AbortNow(int signal);
// A file or an empty directory to remove when a second signal ends the process at once. Register from the
// main thread before the run starts; files before the directory that holds them.
void RemoveOnAbort(const QString& path);
