// The commands other than update, each on the main thread with one controller; their rows are in
// command_table.cpp. Each returns the exit status: 0 success, 1 the operation failed, 2 a file could not
// be read.
#pragma once

#include "cli/console.h"
#include "cli/options.h"
#include "cli/port_plan.h"
#include "writer/key_settings.h"

int RunPortsCommand(const CliOptions& options, const KeySettings& keys, Console& console,
                    const PortPlan& plan);
int RunScanCommand(const CliOptions& options, const KeySettings& keys, Console& console,
                   const PortPlan& plan);
int RunImageCommand(const CliOptions& options, const KeySettings& keys, Console& console,
                    const PortPlan& plan);  // reads no port
int RunRomVersionCommand(const CliOptions& options, const KeySettings& keys, Console& console,
                         const PortPlan& plan);
int RunBootCommand(const CliOptions& options, const KeySettings& keys, Console& console,
                   const PortPlan& plan);
int RunEepromCommand(const CliOptions& options, const KeySettings& keys, Console& console,
                     const PortPlan& plan);
