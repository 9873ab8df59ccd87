/*
 * Packs what the window knows about a run into the facts that MakeAuditRecord takes along with the
 * controller and the outcome.
 */
#include "app/update_audit.h"

#include "generated/vk6_version.h"
#include "services/audit_log.h"
#include "writer/port/port_names.h"
#include "writer/update/audit_record.h"
#include "writer/update/update_run.h"

AuditRecord WindowAuditRecord(const TFlashWrRXCont& c, const UpdateOutcome& outcome,
                              const WindowRunFacts& facts) {
    AuditRunFacts run;
    // Taken when the record is built, after the outcome is known, so not the run's start.
    run.timeUtc = QDateTime::currentDateTimeUtc();
    run.durationMs = facts.durationMs;
    run.toolVersion = QStringLiteral(VK6_VERSION_TEXT);
    run.port = QStringLiteral("COM%1").arg(facts.portNumber);
    run.device = ComPortDevice(facts.portNumber);
    run.romVersionBefore = facts.romVersionBefore;
    run.imageFile = facts.imageFile;
    return MakeAuditRecord(c, outcome, run);
}
