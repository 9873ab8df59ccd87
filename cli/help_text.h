// The manual pages of --help: one for the tool, one per command.
#pragma once

#include <QString>
#include <optional>

#include "cli/options.h"

// The tool's page (no command) or a command's, each followed by the common options.
QString HelpText(std::optional<Command> command);
// Each command's own page, for the command table.
QString PortsPage();
QString ScanPage();
QString UpdatePage();
QString StationPage();
QString ImagePage();
QString RomVersionPage();
QString BootPage();
QString EepromPage();
QString ProductVersionLine();
