// vk6update-cli: the firmware update tool for the VK6 R/W without windows.
#include <QCoreApplication>
#include <cstdio>

#include "commands.h"
#include "console.h"
#include "help_text.h"
#include "json_report.h"
#include "key_settings.h"
#include "multi_update.h"
#include "options.h"
#include "port_plan.h"
#include "stop_signals.h"

namespace {

void PrintText(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    if (!text.endsWith(QLatin1Char('\n'))) std::fputc('\n', stream);
    std::fflush(stream);
}

int UsageError(Console& console, bool json, const QString& command, const QString& error) {
    console.Error(QStringLiteral("vk6update-cli: ") + error);
    console.Error(QStringLiteral("Try 'vk6update-cli --help'."));
    if (json) {
        QJsonObject o = CommandJson(command, false, 2);
        o[QStringLiteral("error")] = error;
        console.Json(JsonText(o));
    }
    return 2;
}

bool ProgressBarWanted(const CliOptions& options) {
    if (options.json || options.quiet || !IsTerminal(stderr)) return false;
    if (qEnvironmentVariable("TERM") == QLatin1String("dumb")) return false;
    return options.command == Command::Update || options.command == Command::Scan;
}

int RunCommand(const CliOptions& options, const KeySettings& keys, Console& console, const PortPlan& plan) {
    switch (*options.command) {
        case Command::Ports:
            return RunPortsCommand(options, keys, console, plan);
        case Command::Scan:
            return RunScanCommand(options, keys, console, plan);
        case Command::Update:
            return RunUpdateCommand(options, keys, console, plan);
        case Command::Image:
            return RunImageCommand(options, keys, console);
        case Command::RomVersion:
            return RunRomVersionCommand(options, keys, console, plan);
        case Command::Boot:
            return RunBootCommand(options, keys, console, plan);
        case Command::Eeprom:
            return RunEepromCommand(options, keys, console, plan);
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The same name as the window: the EEPROM backups land in the same data directory.
    QCoreApplication::setApplicationName(QStringLiteral("VK6Update"));

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.options) {
        Console console(Console::Mode{});
        return UsageError(console, args.contains(QStringLiteral("--json")), QString(), parsed.error);
    }
    const CliOptions& options = *parsed.options;
    if (options.help) {
        PrintText(stdout, HelpText(options.command));
        return 0;
    }
    if (options.version) {
        PrintText(stdout, ProductVersionLine());
        return 0;
    }

    // From here on a signal asks the run to stop at a safe point instead of ending the process.
    InstallStopSignals();
    Console console(Console::Mode{options.json, options.quiet, ProgressBarWanted(options)});
    // A malformed code would only show up as a refused update much later; stop here and name it.
    const KeySettingsResult keys = LoadKeySettingsFromProcessEnvironment();
    if (!keys.keys) return UsageError(console, options.json, options.commandName, keys.error);
    QString error;
    const std::optional<PortPlan> plan = PortPlan::Make(options.ports, &error);
    if (!plan) return UsageError(console, options.json, options.commandName, error);
    for (const QString& path : plan->TemporaryPaths()) RemoveOnAbort(path);

    const int exitCode = RunCommand(options, *keys.keys, console, *plan);
    // The update decides by what the stop did to each module; any other command a signal cut short ends
    // with the signal's status.
    if (StopSignal() != 0 && options.command != Command::Update) return StopExitCode(StopSignal());
    return exitCode;
}
