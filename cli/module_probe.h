// Whether a module answers behind one port, asked as `rom-version` asks: the port opened at --speed, the
// ROM version request, then the port closed and its device's lock given back. Nothing else is ever sent,
// and a port that is not there, or that another process holds, is not written at all.
#pragma once

#include <QString>

#include "cli/console.h"
#include "cli/options.h"
#include "cli/port_plan.h"
#include "cli/progress_bar.h"
#include "cli/session.h"
#include "writer/key_settings.h"

enum class ProbeAnswer {
    NoPort,     // no device behind the port (an adapter not plugged in, a simulator not started)
    InUse,      // another process holds the device's lock
    NotOpened,  // the device is there but does not open (access denied, a lock that cannot be taken, ...)
    Silent,     // opened, but no answer to the request
    Answered,   // a module's reader firmware answered
};

struct ProbeResult {
    ProbeAnswer answer = ProbeAnswer::NoPort;
    QString detail;      // InUse, NotOpened: why, in the link's words (without the port in front)
    QString romVersion;  // Answered: the module's version
};

// Lives in the thread that probes: its serial port belongs to that thread.
class ModuleProbe {
  public:
    ModuleProbe(const CliOptions& options, const KeySettings& keys, Console& console, PlannedPort port);
    ProbeResult Probe();

  private:
    PlannedPort port_;
    int32_t speed_;
    ProgressSlot slot_;
    Session session_;
};
