#include "cli/module_probe.h"

#include <QFileInfo>

#include "writer/port/port_names.h"

namespace {

// The probe's exchanges stay out of the log even with --debug: they repeat every probe interval.
CliOptions WithoutDumps(CliOptions options) {
    options.debug = false;
    options.txLog = false;
    options.rxLog = false;
    return options;
}

}  // namespace

ModuleProbe::ModuleProbe(const CliOptions& options, const KeySettings& keys, Console& console,
                         PlannedPort port)
    : port_(std::move(port)),
      speed_(options.speed),
      session_(WithoutDumps(options), keys, console, slot_, {port_.text}, QString()) {
    session_.ShowPortsAs({port_});
}

ProbeResult ModuleProbe::Probe() {
    ProbeResult result;
    const int number = *ScanPortNumber(port_.text);
    // Asked anew each time: the link of a simulator or a plugged-in adapter comes and goes.
    const QString device = ComPortDevice(number);
    if (device.isEmpty() || !QFileInfo::exists(device)) return result;
    TFlashWrRXCont& c = session_.Controller();
    // The waiting is reported by the station, once; a message box per probe would flood the terminal.
    TerminalHost::MutedMessages muted(session_.Host());
    if (!session_.OpenAt(number, speed_)) {
        result.answer = c.Link().DeviceInUse() ? ProbeAnswer::InUse : ProbeAnswer::NotOpened;
        // The station puts the port as given in front.
        // The station's own lines around it are English.
        QString detail = c.LastFailure().detail.English();
        const QString head = port_.text + QStringLiteral(": ");
        if (detail.startsWith(head)) detail.remove(0, head.size());
        result.detail = session_.Shown(detail);
    } else if (c.GetRomVersion(false)) {
        result.answer = ProbeAnswer::Answered;
        result.romVersion = ReplyText(c.RomVersionText());
    } else {
        result.answer = ProbeAnswer::Silent;
    }
    c.ReleasePort();
    return result;
}
