// The station command: a production line's fixture. One worker per --port waits for modules and updates
// each once (station_port.h); a stop ends the waits at once and lets a running update reach its safe point;
// then the counts per port are printed.
#pragma once

#include "cli/console.h"
#include "cli/options.h"
#include "cli/port_plan.h"
#include "writer/key_settings.h"

// 0 when no module was NG, 1 otherwise; 1 or 2 when the image is refused before any port is probed.
int RunStationCommand(const CliOptions& options, const KeySettings& keys, Console& console,
                      const PortPlan& plan);
