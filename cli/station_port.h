// One port of the station, on a thread of its own: wait until a module answers the probe, update it as
// `update` does, report it, wait until it is gone, and again, until a stop is asked for.
#pragma once

#include "cli/console.h"
#include "cli/options.h"
#include "cli/port_plan.h"
#include "cli/station_report.h"
#include "writer/key_settings.h"

// Returns the modules the port has seen. Create nothing Qt for it outside its thread: the probe's and the
// update's serial ports belong to the thread that runs this.
// Every module gets `image`, prepared once for the whole station.
struct PreparedImage;
StationCount RunStationPort(const CliOptions& options, const KeySettings& keys, Console& console,
                            const PlannedPort& port, const PreparedImage& image);
