/*
 * Builds the record of an update run from the controller's state, the outcome and the front end's
 * facts. MakeAuditRecord drives the helpers: one reduces the outcome to step, reason and detail,
 * the others turn numbers and a device path into text. An unknown CPU kind, ROM size or device
 * gives empty text, not an error. The controller must still hold the run's state when this is
 * called.
 */
#include "writer/update/audit_record.h"

#include <QFileInfo>

#include "services/user_name.h"
#include "writer/cpu_profiles.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/port/serial_devices.h"
#include "writer/retry_note.h"
#include "writer/target_map.h"
#include "writer/update/update_run.h"

namespace {

// What an update outcome says went wrong (nothing for OK).
AuditFailure OutcomeFailure(const UpdateOutcome& outcome) {
    // A link failure outranks an interruption when the outcome has both. A failed step with
    // neither leaves reason and detail empty.
    AuditFailure f;
    for (const UpdateStepResult& step : outcome.steps)
        if (!step.ok) {
            f.step = QString::fromLatin1(step.name);
            break;
        }
    if (outcome.failure) {
        f.reason = QString::fromLatin1(LinkFailureToken(outcome.failure.kind));
        f.detail = outcome.failure.detail.English();
    } else if (outcome.interrupted) {
        f.reason = QStringLiteral("interrupted");
    }
    return f;
}

}  // namespace

AuditRecord MakeAuditRecord(const TFlashWrRXCont& c, const UpdateOutcome& outcome,
                            const AuditRunFacts& facts) {
    AuditRecord a;
    a.timeUtc = facts.timeUtc;
    a.toolVersion = facts.toolVersion;
    a.host = CurrentHostName();
    a.user = CurrentUserName();
    a.port = facts.port;
    a.device = facts.device;
    const UsbIdentity usb = UsbIdentityOf(facts.device);
    a.usbSerial = usb.serialNumber;
    a.usbIds = usb.ids;
    a.module = ReplyText(c.ModelNameText()).trimmed();
    a.cpu = CpuKindName(c.Block().cpuKind);
    a.romSize = RomSizeLabel(c.Block().romSizeIndex);
    a.romVersionBefore = facts.romVersionBefore;
    // The version text is the one read before until the run reads it again.
    for (const UpdateStepResult& step : outcome.steps)
        if (QLatin1String(step.name) == QLatin1String("rom-version") && step.ok)
            a.romVersionAfter = ReplyText(c.RomVersionText());
    // An empty file name means the embedded image, recorded with 0 bytes; CRC and hash come from
    // the controller either way.
    a.image = facts.imageFile.isEmpty() ? QStringLiteral("embedded") : facts.imageFile;
    a.imageBytes = facts.imageFile.isEmpty() ? 0 : c.Image().ImportedBytes();
    a.imageCrc = c.ImageCrc();
    a.imageSha256 = c.ImageSha256();
    a.bitRate = outcome.bitRate != 0 ? outcome.bitRate : facts.fixedBitRate;
    a.result = outcome.ok ? QStringLiteral("OK") : QStringLiteral("NG");
    a.skipped = outcome.skipped;
    // The front end's account replaces the outcome's as a whole; their fields are not mixed.
    const AuditFailure failure = facts.failure ? *facts.failure : OutcomeFailure(outcome);
    a.failedStep = failure.step;
    a.failureReason = failure.reason;
    a.failureDetail = failure.detail;
    a.durationMs = facts.durationMs;
    // Total and causes are taken from the same count, so the causes add up to the total.
    const RetryCount& retries = facts.retries ? *facts.retries : outcome.retries;
    a.retries = retries.Total();
    a.retryCauses = RetryCauseCounts(retries);
    return a;
}

QString CpuKindName(int32_t cpuKind) {
    const CpuProfile* cpu = CpuProfileByNumber(cpuKind);
    return cpu ? QString::fromLatin1(cpu->name.data(), static_cast<qsizetype>(cpu->name.size())) : QString();
}

// Index 11 gives "256K"; -1 and 19 give empty text, although RomStartFor still maps them to the 64
// KB start.
QString RomSizeLabel(int32_t romSizeIndex) {
    if (romSizeIndex < 0 || static_cast<size_t>(romSizeIndex) >= kRomSizeLabels.size()) return QString();
    const std::string_view label = kRomSizeLabels[static_cast<size_t>(romSizeIndex)];
    return QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
}

UsbIdentity UsbIdentityOf(const QString& device) {
    // The path as given is compared too, because canonicalFilePath is empty for a path that does
    // not exist.
    const QString real = QFileInfo(device).canonicalFilePath();
    for (const SerialDeviceInfo& info : SystemSerialDevices()) {
        if (info.systemLocation != device && info.systemLocation != real) continue;
        UsbIdentity usb;
        usb.serialNumber = info.serialNumber;
        usb.ids = UsbIdsText(info);
        return usb;
    }
    return {};
}
