#include "app/update_audit.h"

#include "generated/vk6_version.h"
#include "writer/audit_log.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/port_names.h"
#include "writer/update_run.h"
#include "writer/user_name.h"

AuditRecord WindowAuditRecord(const TFlashWrRXCont& c, const UpdateOutcome& outcome,
                              const WindowRunFacts& facts) {
    AuditRecord a;
    a.timeUtc = QDateTime::currentDateTimeUtc();
    a.toolVersion = QStringLiteral(VK6_VERSION_TEXT);
    a.host = CurrentHostName();
    a.user = CurrentUserName();
    a.port = QStringLiteral("COM%1").arg(facts.portNumber);
    a.device = ComPortDevice(facts.portNumber);
    const UsbIdentity usb = UsbIdentityOf(a.device);
    a.usbSerial = usb.serialNumber;
    a.usbIds = usb.ids;
    a.module = ReplyText(c.ModelNameText).trimmed();
    a.cpu = CpuKindName(c.Block().cpuKind);
    a.romSize = RomSizeLabel(c.Block().romSizeIndex);
    a.romVersionBefore = facts.romVersionBefore;
    for (const UpdateStepResult& step : outcome.steps) {
        if (QLatin1String(step.name) == QLatin1String("rom-version") && step.ok)
            a.romVersionAfter = ReplyText(c.RomVersionText);
        if (!step.ok && a.failedStep.isEmpty()) a.failedStep = QString::fromLatin1(step.name);
    }
    a.image = facts.imageFile.isEmpty() ? QStringLiteral("embedded") : facts.imageFile;
    a.imageBytes = facts.imageFile.isEmpty() ? 0 : c.ImportedBytes;
    a.imageCrc = c.ImageCrc();
    a.imageSha256 = c.ImageSha256();
    a.bitRate = outcome.bitRate;
    a.result = outcome.ok ? QStringLiteral("OK") : QStringLiteral("NG");
    a.skipped = outcome.skipped;
    if (outcome.failure) {
        a.failureReason = QString::fromLatin1(LinkFailureToken(outcome.failure.kind));
        a.failureDetail = outcome.failure.detail.English();  // read by scripts
    } else if (outcome.interrupted) {
        a.failureReason = QStringLiteral("interrupted");
    }
    a.durationMs = facts.durationMs;
    return a;
}
