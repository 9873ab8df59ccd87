#include "cli/station_port.h"

#include <memory>

#include "cli/json_report.h"
#include "cli/module_probe.h"
#include "cli/multi_update.h"
#include "cli/stop_signals.h"
#include "cli/update_job.h"
#include "writer/timeouts.h"

namespace {

// A module's end: the audit line first (the record says whether it was written), then its line (or JSON
// line) and the bell for the operator.
void ReportModule(const CliOptions& options, Console& console, const QString& port, UpdateJobResult& r) {
    WriteAuditLines(options, {&r, 1}, console);
    if (options.json)
        console.Json(JsonText(StationModuleJson(port, r)));
    else
        console.Result(StationLine(port, r));
    if (IsTerminal(stdout)) console.Bell();
}

// What the port is doing while no update runs; a change is said once.
enum class Wait { None, ForModule, ForRemoval, InUse, NotOpened };

}  // namespace

StationCount RunStationPort(const CliOptions& options, const KeySettings& keys, Console& console,
                            const PlannedPort& port, const PreparedImage& image) {
    const QString prefix = port.given + QStringLiteral(": ");
    StationCount count{port.given};
    auto probe = std::make_unique<ModuleProbe>(options, keys, console, port);
    bool handled = false;  // the module behind the port has had its update
    int silentProbes = 0;
    Wait said = Wait::None;
    const auto say = [&](Wait now, const QString& text, bool notice) {
        if (said == now) return;
        said = now;
        if (notice)
            console.Error(prefix + text);
        else
            console.Log(prefix + text);
    };
    for (;;) {
        if (StopSignal() != 0) break;
        const ProbeResult found = probe->Probe();
        switch (found.answer) {
            case ProbeAnswer::NoPort:
                handled = false;
                silentProbes = 0;
                break;
            case ProbeAnswer::Silent:
                // A module left without firmware by an NG answers no more either: it is not taken again.
                if (handled && ++silentProbes >= timeouts::kStationSilentProbesGone) handled = false;
                break;
            case ProbeAnswer::InUse:
                say(Wait::InUse, found.detail + QStringLiteral(" Waiting until it is free."), true);
                break;
            case ProbeAnswer::NotOpened:
                say(Wait::NotOpened, found.detail + QStringLiteral("; waiting until it opens"), true);
                break;
            case ProbeAnswer::Answered:
                silentProbes = 0;
                if (handled || StopSignal() != 0) break;
                console.Log(prefix + QStringLiteral("module found (%1); updating").arg(found.romVersion));
                // The probe's controller goes first: its lock would refuse the update's own.
                probe.reset();
                {
                    ProgressSlot slot(port.given);
                    UpdateJobResult r = RunUpdateJob(options, keys, console, slot, port, prefix, image);
                    ReportModule(options, console, port.given, r);
                    count.Add(OutcomeOf(r));
                    if (!r.auditError.isEmpty()) count.auditError = r.auditError;
                }
                probe = std::make_unique<ModuleProbe>(options, keys, console, port);
                handled = true;
                said = Wait::None;
                break;
        }
        if (StopSignal() != 0) break;
        if (found.answer == ProbeAnswer::NoPort || found.answer == ProbeAnswer::Silent ||
            found.answer == ProbeAnswer::Answered)
            say(handled ? Wait::ForRemoval : Wait::ForModule,
                handled ? QStringLiteral("waiting until the module is taken away")
                        : QStringLiteral("waiting for a module"),
                false);
        if (WaitForStopSignal(static_cast<int>(timeouts::kStationProbeIntervalMs))) break;
    }
    return count;
}
