// The manual pages of --help: one for the tool, one per command.
#pragma once

#include <QString>
#include <optional>

#include "cli/options.h"

QString HelpText(std::optional<Command> command);
QString ProductVersionLine();
