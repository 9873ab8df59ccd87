#include "cli/recovery_command.h"

#include <QRegularExpression>

namespace {

bool IsOption(const QString& arg, const char* name) {
    return arg == QLatin1String(name) || arg.startsWith(QLatin1String(name) + QLatin1Char('='));
}

// The update command line on one port, with the options that decide what is written and how.
QString UpdateCommandLine(const QStringList& arguments, const QString& port, bool rewrite) {
    QStringList words = {QStringLiteral("vk6update-cli"), QStringLiteral("update")};
    if (rewrite) words.append(QStringLiteral("--rewrite"));
    words += {QStringLiteral("--port"), ShellWord(port)};
    bool optionsEnded = false;
    bool commandSeen = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg.startsWith(QLatin1Char('-'))) {
            if (IsOption(arg, "--port")) {
                if (!arg.contains(QLatin1Char('='))) ++i;  // and its value
                continue;
            }
            if (arg == QLatin1String("--rewrite") || arg == QLatin1String("--json") ||
                arg == QLatin1String("--quiet"))
                continue;
            words.append(ShellWord(arg));
            continue;
        }
        // The command typed: the update itself, the station's, or the scan that found a module to write
        // again.
        if (!commandSeen && (arg == QLatin1String("update") || arg == QLatin1String("station") ||
                             arg == QLatin1String("scan"))) {
            commandSeen = true;
            continue;
        }
        words.append(ShellWord(arg));
    }
    return words.join(QLatin1Char(' '));
}

// In double quotes where needed (blanks, quotes, the command prompt's & | < > ^ %), with the backslashes
// before a quote and at the end doubled, so that the program gets the word back whole: C:\\My Files\\ is
// "C:\\My Files\\\\", one word ending in a backslash.
QString WindowsShellWord(const QString& word) {
    static const QRegularExpression kPlain(QStringLiteral("^[A-Za-z0-9_@+=:,./\\\\-]+$"));
    if (kPlain.match(word).hasMatch()) return word;
    QString quoted = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (const QChar c : word) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        quoted += QString(c == QLatin1Char('"') ? backslashes * 2 + 1 : backslashes, QLatin1Char('\\'));
        backslashes = 0;
        quoted += c;
    }
    quoted += QString(backslashes * 2, QLatin1Char('\\'));
    return quoted + QLatin1Char('"');
}

}  // namespace

QString ShellWord(const QString& word, ShellKind shell) {
    if (shell == ShellKind::Windows) return WindowsShellWord(word);
    static const QRegularExpression kPlain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (kPlain.match(word).hasMatch()) return word;
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QStringList WithFixedBitRate(const QStringList& arguments, int32_t rate) {
    QStringList kept;
    qsizetype i = 0;
    for (; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--")) break;
        if (IsOption(arg, "--bitrate") || IsOption(arg, "--bitrate-list")) {
            if (!arg.contains(QLatin1Char('='))) ++i;  // and its value
            continue;
        }
        kept.append(arg);
    }
    kept += {QStringLiteral("--bitrate"), QString::number(rate)};
    return kept + arguments.mid(i);
}

QString RecoveryCommand(const QStringList& arguments, const QString& port) {
    return UpdateCommandLine(arguments, port, true);
}

QString RetryCommand(const QStringList& arguments, const QString& port) {
    return UpdateCommandLine(arguments, port, arguments.contains(QStringLiteral("--rewrite")));
}
