/*
 * Turns an AuditRecord into one line of JSON and appends it to a trail file. AuditLine only
 * formats, while AppendAuditLine and AuditLogFileProblem leave the file work to helpers that
 * report trouble as text, empty meaning none. No state is kept between the calls, so each one
 * takes the path it works on.
 */
#include "services/audit_log.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QSysInfo>

#include "services/json_values.h"
#include "services/whole_line_append.h"

QByteArray AuditLine(const AuditRecord& r) {
    QJsonObject o;
    o[QStringLiteral("time")] = r.timeUtc.toUTC().toString(Qt::ISODateWithMs);
    o[QStringLiteral("tool_version")] = r.toolVersion;
    o[QStringLiteral("host")] = r.host;
    o[QStringLiteral("user")] = r.user;
    o[QStringLiteral("port")] = TextOrNull(r.port);
    o[QStringLiteral("device")] = TextOrNull(r.device);
    o[QStringLiteral("usb_serial")] = TextOrNull(r.usbSerial);
    o[QStringLiteral("usb_ids")] = TextOrNull(r.usbIds);
    o[QStringLiteral("module")] = TextOrNull(r.module);
    o[QStringLiteral("cpu")] = r.cpu;
    o[QStringLiteral("rom_size")] = r.romSize;
    o[QStringLiteral("rom_version_before")] = TextOrNull(r.romVersionBefore);
    o[QStringLiteral("rom_version_after")] = TextOrNull(r.romVersionAfter);
    o[QStringLiteral("image")] = r.image;
    o[QStringLiteral("image_bytes")] = static_cast<qint64>(r.imageBytes);
    // JSON has no hexadecimal numbers, so the CRC is stored as text, padded to four upper-case
    // digits: 0x1f becomes "001F".
    o[QStringLiteral("image_crc")] = QStringLiteral("%1").arg(r.imageCrc, 4, 16, QLatin1Char('0')).toUpper();
    o[QStringLiteral("image_sha256")] = r.imageSha256;
    o[QStringLiteral("bit_rate")] = PositiveOrNull(r.bitRate);
    o[QStringLiteral("result")] = r.result;
    o[QStringLiteral("skipped")] = r.skipped;
    o[QStringLiteral("failed_step")] = TextOrNull(r.failedStep);
    o[QStringLiteral("failure_reason")] = TextOrNull(r.failureReason);
    o[QStringLiteral("failure_detail")] = TextOrNull(r.failureDetail);
    o[QStringLiteral("duration_ms")] = static_cast<qint64>(r.durationMs);
    o[QStringLiteral("retries")] = r.retries;
    o[QStringLiteral("retry_causes")] = CountsObject(r.retryCauses);
    // Compact output has no line breaks, and any inside a text are escaped, so the newline added
    // here is the only one and a record stays one line. QJsonObject keeps its keys sorted, so the
    // order of the assignments above does not show in the file.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

bool AppendAuditLine(const QString& path, const QByteArray& line, QString* error) {
    const QString problem = AppendWholeLine(path, line);
    if (problem.isEmpty()) return true;
    // error may be null; the caller then learns only that the append failed.
    if (error) *error = problem;
    return false;
}

QString AuditLogFileProblem(const QString& path) {
    return AppendTargetProblem(path);
}

// Only puts the path together; neither the folder nor the file is created here.
QString DefaultAuditLogFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("audit-trail.jsonl"));
}

QString CurrentHostName() {
    return QSysInfo::machineHostName();
}
