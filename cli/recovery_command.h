// What a user types to bring back a module whose update stopped early: the same update in re-write mode
// on the port as they gave it, with the options that decide what is written and how.
#pragma once

#include <QString>
#include <QStringList>

// arguments: the command line of an update or a scan as given (without the program name); port: the
// port as given for this module. Output-only options (--json, --quiet) and the other --port values are left
// out.
QString RecoveryCommand(const QStringList& arguments, const QString& port);
// The same update once more on that port: re-write mode only when the user asked for it.
QString RetryCommand(const QStringList& arguments, const QString& port);

// One word as a POSIX shell reads it back: quoted only when it needs to be.
QString ShellWord(const QString& word);
