// vk6update-cli: the firmware update tool for the VK6 R/W without windows.
#include <QCoreApplication>

#include "cli/command_table.h"
#include "cli/console.h"
#include "cli/help_text.h"
#include "cli/json_report.h"
#include "cli/options.h"
#include "cli/port_plan.h"
#include "cli/standard_streams.h"
#include "cli/stop_signals.h"
#include "services/language.h"
#include "writer/key_settings.h"

namespace {

QJsonValue CommandValue(const QString& command) {
    return command.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(command);
}

int UsageError(Console& console, bool json, const QString& command, const QString& error) {
    console.Error(QStringLiteral("vk6update-cli: ") + error);
    console.Error(QStringLiteral("Try 'vk6update-cli --help'."));
    if (json) {
        QJsonObject o = CommandJson(command, false, 2);
        o[QStringLiteral("command")] = CommandValue(command);
        o[QStringLiteral("error")] = error;
        console.Json(JsonText(o));
    }
    return 2;
}

// --help and --version: the text, or with --json one object that carries it.
int PrintAbout(Console& console, const CliOptions& options) {
    const QString text = options.help ? HelpText(options.command) : ProductVersionLine();
    if (!options.json) {
        console.Text(text);
        return console.OutputLost() ? 1 : 0;
    }
    QJsonObject o = CommandJson(options.commandName, true, 0);
    o[QStringLiteral("command")] = CommandValue(options.commandName);
    o[options.help ? QStringLiteral("help") : QStringLiteral("version")] = text;
    return Report(console, true, o);
}

bool ProgressBarWanted(const CliOptions& options) {
    if (options.json || options.quiet || !IsTerminal(stderr)) return false;
    if (qEnvironmentVariable("TERM") == QLatin1String("dumb")) return false;
    // Not the station: it runs for hours and speaks in result lines, one per module.
    return options.command == Command::Update || options.command == Command::Scan;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything opens a file: a closed stdout must not hand its number to a port.
    const bool stdoutClosed = ReserveStandardStreams();
    UseUtf8Console();
    QCoreApplication app(argc, argv);
    // The same name as the window: the EEPROM backups land in the same data directory.
    QCoreApplication::setApplicationName(QStringLiteral("VK6Update"));

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.options) {
        Console console(Console::Mode{});
        if (stdoutClosed) console.StdoutClosedAtStart();
        return UsageError(console, args.contains(QStringLiteral("--json")), parsed.commandName, parsed.error);
    }
    const CliOptions& options = *parsed.options;
    // Japanese unless English is asked for; the JSON's field names and tokens do not change with it.
    const LanguagePick language = PickLanguage(options.language, qEnvironmentVariable(kLanguageVar));
    if (!language.error.isEmpty()) {
        Console console(Console::Mode{});
        if (stdoutClosed) console.StdoutClosedAtStart();
        return UsageError(console, options.json, options.commandName, language.error);
    }
    InstallToolTranslations(app, language.language);
    if (options.help || options.version) {
        Console console(Console::Mode{});
        if (stdoutClosed) console.StdoutClosedAtStart();
        return PrintAbout(console, options);
    }

    // From here on a signal asks the run to stop at a safe point instead of ending the process.
    InstallStopSignals();
    Console console(Console::Mode{options.json, options.quiet, ProgressBarWanted(options)});
    if (stdoutClosed) console.StdoutClosedAtStart();
    // A malformed code would only show up as a refused update much later; stop here and name it.
    const KeySettingsResult keys = LoadKeySettingsFromProcessEnvironment();
    if (!keys.keys) return UsageError(console, options.json, options.commandName, keys.error);
    QString error;
    const std::optional<PortPlan> plan = PortPlan::Make(options.ports, &error);
    if (!plan) return UsageError(console, options.json, options.commandName, error);
    for (const QString& path : plan->TemporaryPaths()) RemoveOnAbort(path);

    // Each command ends in Report, which has already settled the status its JSON object carries (a signal,
    // lost output); this is the same rule for a command's path that printed no object.
    const int exitCode = CommandRowFor(*options.command).run(options, *keys.keys, console, *plan);
    return FinalExitCode(CommandName(*options.command), exitCode, console.OutputLost());
}
