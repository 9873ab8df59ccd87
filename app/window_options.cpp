/*
 * Turns the window program's arguments into a WindowOptions and builds its help text. Parsing
 * stops at the first argument it cannot accept and describes it in error, keeping what was read
 * before it. --help and --version only set flags, so acting on them, and checking error, is left
 * to the caller. The help text is joined from common sections and two pieces chosen per platform.
 */
#include "app/window_options.h"

#include "services/language.h"

WindowOptions ParseWindowOptions(const QStringList& args) {
    WindowOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
        } else if (arg == QLatin1String("--version")) {
            options.version = true;
        } else if (arg == QLatin1String("--lang") || arg.startsWith(QLatin1String("--lang="))) {
            // Both "--lang=en" and "--lang en" are taken; only the second needs a following
            // argument.
            const bool joined = arg.contains(QLatin1Char('='));
            if (!joined && i + 1 >= args.size()) {
                options.error = QStringLiteral("--lang: give ja or en");
                return options;
            }
            // Everything after the first '=' is the value, so "--lang=" gives an empty one. In the
            // other form ++i consumes the value, or the loop would meet it again as an unknown
            // argument.
            const QString value = joined ? arg.section(QLatin1Char('='), 1) : args[++i];
            if (!LanguageFromCode(value)) {
                options.error = QStringLiteral("--lang: '%1' is not ja or en").arg(value);
                return options;
            }
            // A repeated --lang replaces the earlier one, though each must be valid.
            options.language = value;
        } else {
            options.error = QStringLiteral("unknown argument '%1'").arg(arg);
            return options;
        }
    }
    return options;
}

namespace {

// The environment (what the system adds between the language and the codes), then how ports work here.
#ifdef _WIN32
const char* const kSystemEnvironment = "";
const char* const kSystemPorts = R"(
SERIAL PORTS
    Ports are the system's COMn, as the serial drivers list them (the Device Manager shows the same
    names). A COM port opens for one program at a time: close the program that holds it.
)";
#else
// Begins with no newline, unlike kSystemPorts, because it continues the ENVIRONMENT list rather
// than opening a section.
const char* const kSystemEnvironment =
    R"(    VK6_COM_DIR      directory of COMn links (the simulated R/W puts its link there)
)";
const char* const kSystemPorts = R"(
SERIAL PORT ACCESS
    Serial devices belong to a group, usually dialout; a user outside it cannot open them, and the
    message says which group owns the port. Join it with `sudo usermod -aG dialout $USER`, then log in
    again.
)";
#endif

}  // namespace

// Each piece ends with a newline, so the next starts on its own line even when the platform's
// environment piece is empty.
QString WindowHelpText() {
    return QStringLiteral(R"(NAME
    vk6update - firmware update tool for the VK6 R/W (VK6X-M517H9)

SYNOPSIS
    vk6update [--lang ja|en]

DESCRIPTION
    The desktop tool: it finds the R/W's port, checks the module and updates its firmware with a log,
    a progress gauge and an OK/NG result. Drop an Intel HEX (.HEX) or Motorola S-record (.MOT) file on
    the window to use it as the image. vk6update-cli does the same without windows.

OPTIONS
    --lang ja|en     language of the window (default ja; also VK6_LANG, then the choice made in the
                     file menu, which takes effect at the next start)
    --help           this text; --version the product version

ENVIRONMENT
    VK6_LANG         ja or en: the language when --lang is not given
)") + QString::fromUtf8(kSystemEnvironment) +
           QStringLiteral(
               R"(    VK6_PROGRAM_MODE_CODE, VK6_PRIMARY_ID_CODE, VK6_ALTERNATE_ID_CODE, VK6_DIAGNOSTIC_ID_CODE,
    VK6_KEYS_FILE    the codes of the R/W and its chip (the file: NAME=VALUE lines of those names)
)") + QString::fromUtf8(kSystemPorts) +
           QStringLiteral(R"(
SEE ALSO
    vk6update-cli(1), vk6sim(1)
)");
}
