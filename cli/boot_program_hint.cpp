/*
 * Probes the scanned ports for modules that answer in their boot program and words the advice for
 * writing them again. The speed each probe reports travels in BootProgramPort and decides whether
 * the advice starts with a power cycle.
 */
#include "cli/boot_program_hint.h"

#include "cli/recovery_command.h"
#include "cli/session.h"
#include "writer/boot/boot_program_probe.h"
#include "writer/port/port_names.h"

std::vector<BootProgramPort> FindBootProgramPorts(Session& session, const std::vector<ScannedPort>& ports) {
    std::vector<BootProgramPort> found;
    // Named so that it lasts until the return; an unnamed temporary would end before the first
    // probe.
    const TerminalHost::MutedMessages muted(session.Host());
    for (const ScannedPort& port : ports) {
        // Text that yields no port number is skipped, as there is nothing to probe.
        const auto number = ScanPortNumber(port.text);
        if (!number) continue;
        if (const auto speed = BootProgramAnswerSpeed(session.Controller(), *number))
            found.push_back({port.shown, *speed});
    }
    return found;
}

QStringList BootProgramHint(const BootProgramPort& port, const QStringList& arguments) {
    const QString command = RecoveryCommand(arguments, port.shown);
    // A boot program that matched at 9600 bit/s listens at that speed until a reset; the update matches
    // at 19200.
    const QString todo = port.speed == 19200
                             ? QStringLiteral("To write it again, run: ")
                             : QStringLiteral("To write it again, power-cycle the R/W, then run: ");
    return {QStringLiteral("The module on %1 answers only in its boot program: its firmware is incomplete.")
                .arg(port.shown),
            todo + command};
}
