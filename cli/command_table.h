// The commands of vk6update-cli, one row each: the name typed, what runs it, its manual page and its line
// in the tool's page. main dispatches through it, the parser knows the names from it, --help reads it.
#pragma once

#include <QString>
#include <optional>
#include <span>

#include "cli/console.h"
#include "cli/options.h"
#include "cli/port_plan.h"
#include "writer/key_settings.h"

// Runs a command on the main thread; returns its exit status (0 success, 1 the operation failed, 2 a file
// could not be read).
using CommandRunner = int (*)(const CliOptions& options, const KeySettings& keys, Console& console,
                              const PortPlan& plan);

struct CommandRow {
    Command command;
    const char* name;
    CommandRunner run;
    QString (*page)();     // the command's own manual page (the common options follow it)
    const char* synopsis;  // its entry under COMMANDS in the tool's page: the usage, then what it does
    const char* summary;
};

// In the order the tool's page lists them.
std::span<const CommandRow> CommandRows();
const CommandRow& CommandRowFor(Command command);
// The command's name as typed, and the command for a name.
QString CommandName(Command command);
std::optional<Command> CommandByName(const QString& name);
