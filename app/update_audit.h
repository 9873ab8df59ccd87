// The window's audit trail: one line per update run, when the setting asks for it.
#pragma once

#include <QString>
#include <cstdint>

class TFlashWrRXCont;
struct UpdateOutcome;
struct AuditRecord;

struct WindowRunFacts {
    int portNumber = 0;
    QString romVersionBefore;  // as the start-up check read it
    QString imageFile;         // the dropped file (empty: the embedded image)
    int64_t durationMs = 0;
};

// The record of a run that reached the module (a refused run sends nothing and is not recorded).
AuditRecord WindowAuditRecord(const TFlashWrRXCont& controller, const UpdateOutcome& outcome,
                              const WindowRunFacts& facts);
