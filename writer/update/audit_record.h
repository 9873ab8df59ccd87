// The audit record of an update run, made in one place for both front ends from what the controller, the
// outcome and the front end know of it.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

#include "services/audit_log.h"
#include "writer/retry_count.h"

class TFlashWrRXCont;
struct UpdateOutcome;

// Why a run was not OK, as the record gives it.
struct AuditFailure {
    QString step;    // the first step that failed (empty: none)
    QString reason;  // token
    QString detail;  // in English: scripts read it
};

// What a front end knows of a run that the controller and the outcome do not.
struct AuditRunFacts {
    QDateTime timeUtc;  // when the run ended
    int64_t durationMs = 0;
    QString toolVersion;
    QString port;              // as the user named it
    QString device;            // the device it stands for
    QString romVersionBefore;  // as the front end's start-up check read it (empty: not read)
    QString imageFile;         // empty: the embedded image
    // A fixed rate to name when the run ended before the boot program settled on one (0: none).
    int32_t fixedBitRate = 0;
    // The front end's own account of what went wrong, in place of the outcome's: its first failed step,
    // the link failure's token and English words, or "interrupted" for a stop at a safe point.
    std::optional<AuditFailure> failure;
    // The retries of the whole job (the scan's with the run's), in place of the run's own.
    std::optional<RetryCount> retries;
};

// The record of a run on `controller`: the module, CPU, ROM size, image and version after from the
// controller as the run left it, result and bit rate from `outcome` (an empty one for a run that ended
// before the update), the rest from `facts`; host and user from the system.
AuditRecord MakeAuditRecord(const TFlashWrRXCont& controller, const UpdateOutcome& outcome,
                            const AuditRunFacts& facts);

// The USB serial number and "vvvv:pppp" of a serial device (links followed), where the system knows them.
struct UsbIdentity {
    QString serialNumber;
    QString ids;
};
UsbIdentity UsbIdentityOf(const QString& device);

// The names the record gives a CPU kind ("RX231") and a ROM size index ("256K"); empty when unknown.
QString CpuKindName(int32_t cpuKind);
QString RomSizeLabel(int32_t romSizeIndex);
