// What a user types to bring back a module whose update stopped early: the same update in re-write mode
// on the port as they gave it, with the options that decide what is written and how.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// arguments: the command line of an update or a scan as given (without the program name); port: the
// port as given for this module. Output-only options (--json, --quiet) and the other --port values are left
// out.
QString RecoveryCommand(const QStringList& arguments, const QString& port);
// The same update once more on that port: re-write mode only when the user asked for it.
QString RetryCommand(const QStringList& arguments, const QString& port);

// The arguments with the bit rate fixed at `rate`: --bitrate (auto or not) and --bitrate-list give way.
QStringList WithFixedBitRate(const QStringList& arguments, int32_t rate);

// The shell a user pastes the command into: a POSIX shell, or the Windows command prompt (whose programs
// split their command line by the C runtime's rules).
enum class ShellKind { Posix, Windows };
#ifdef _WIN32
inline constexpr ShellKind kNativeShell = ShellKind::Windows;
#else
inline constexpr ShellKind kNativeShell = ShellKind::Posix;
#endif

// One word as that shell reads it back: quoted only when it needs to be.
QString ShellWord(const QString& word, ShellKind shell = kNativeShell);
