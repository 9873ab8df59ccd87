#include "cli/json_report.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "cli/stop_signals.h"
#include "services/json_values.h"
#include "writer/hex_dump.h"
#include "writer/retry_note.h"

QString ResultText(bool ok) {
    return ok ? QStringLiteral("OK") : QStringLiteral("NG");
}

// Nothing ties ok to exitCode here. Report later rewrites exit_code but leaves result as the
// caller set it.
QJsonObject CommandJson(const QString& command, bool ok, int exitCode) {
    QJsonObject o;
    o[QStringLiteral("command")] = command;
    o[QStringLiteral("result")] = ResultText(ok);
    o[QStringLiteral("exit_code")] = exitCode;
    return o;
}

QJsonObject UpdateJobJson(const UpdateJobResult& r) {
    QJsonObject o;
    o[QStringLiteral("port")] = TextOrNull(r.port);
    o[QStringLiteral("device")] = TextOrNull(r.device);
    o[QStringLiteral("speed")] = PositiveOrNull(r.speed);
    o[QStringLiteral("result")] = ResultText(r.ok);
    o[QStringLiteral("exit_code")] = r.exitCode;
    o[QStringLiteral("failed_step")] = TextOrNull(r.failedStep);
    o[QStringLiteral("failure_stage")] =
        r.failureStage ? QJsonValue(*r.failureStage) : QJsonValue(QJsonValue::Null);
    o[QStringLiteral("skipped")] = r.skipped;
    o[QStringLiteral("bit_rate")] = PositiveOrNull(r.bitRate);
    o[QStringLiteral("rom_version_before")] = TextOrNull(r.romVersionBefore);
    o[QStringLiteral("rom_version_after")] = TextOrNull(r.romVersionAfter);
    o[QStringLiteral("image")] = r.imageSource;
    o[QStringLiteral("image_bytes_from_file")] = static_cast<qint64>(r.imageBytesFromFile);
    o[QStringLiteral("image_base")] = TextOrNull(r.imageBase);
    o[QStringLiteral("failure_reason")] = TextOrNull(r.failureReason);
    o[QStringLiteral("failure_detail")] = TextOrNull(r.failureDetail);
    o[QStringLiteral("image_crc")] = HexDigits(r.imageCrc, 4);
    o[QStringLiteral("image_sha256")] = r.imageSha256;
    o[QStringLiteral("bytes_sent")] = static_cast<qint64>(r.bytesSent);
    o[QStringLiteral("bytes_received")] = static_cast<qint64>(r.bytesReceived);
    o[QStringLiteral("pages_written")] = r.pagesWritten;
    o[QStringLiteral("elapsed_ms")] = static_cast<qint64>(r.elapsedMs);
    // A run that needed retries finished on a line that damages what it carries.
    o[QStringLiteral("retries")] = r.retries.Total();
    o[QStringLiteral("retry_causes")] = CountsObject(RetryCauseCounts(r.retries));
    QJsonArray steps;
    for (const auto& step : r.steps) {
        QJsonObject s;
        s[QStringLiteral("step")] = step.name;
        s[QStringLiteral("result")] = ResultText(step.ok);
        steps.append(s);
    }
    o[QStringLiteral("steps")] = steps;
    o[QStringLiteral("boot_program_ports")] = QJsonArray::fromStringList(r.bootProgramPorts);
    o[QStringLiteral("module_state")] = TextOrNull(r.moduleState);
    if (r.stopSignal) {
        o[QStringLiteral("interrupted_by")] = StopSignalName(r.stopSignal);
        o[QStringLiteral("recovery")] = TextOrNull(r.recovery);
    }
    if (!r.error.isEmpty()) o[QStringLiteral("error")] = r.error;
    if (!r.auditError.isEmpty()) o[QStringLiteral("audit_error")] = r.auditError;
    return o;
}

// An exitCode other than 0 first gives "NG" here, but both paths below replace that result with
// what the modules say.
QJsonObject UpdateCommandJson(const std::vector<UpdateJobResult>& results, bool severalPorts, int exitCode) {
    QJsonObject o = CommandJson(QStringLiteral("update"), exitCode == 0, exitCode);
    if (!severalPorts && results.size() == 1) {
        const QJsonObject job = UpdateJobJson(results.front());
        // insert replaces existing keys, so the job's result and exit_code win over the head's. A
        // module updated well whose audit line failed reads "OK" with exit_code 1.
        for (auto it = job.begin(); it != job.end(); ++it) o.insert(it.key(), it.value());
        return o;
    }
    // The modules' result, as one module's object gives it: the status may also say that a signal came
    // or that the audit trail was not written.
    bool allOk = !results.empty();
    QJsonArray modules;
    for (const auto& r : results) {
        modules.append(UpdateJobJson(r));
        allOk = allOk && r.ok;
    }
    o[QStringLiteral("result")] = ResultText(allOk);
    o[QStringLiteral("modules")] = modules;
    return o;
}

QByteArray JsonText(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A signal outranks everything, and lost output changes only a 0: 0 becomes 1, while 2 stays 2.
// Applying it again to its own result changes nothing unless a signal came in between, which lets
// main repeat it after Report.
int FinalExitCode(const QString& command, int exitCode, bool outputLost) {
    // The update decides by what the stop did to each module, the station by its modules (a stop is how
    // it ends); any other command a signal cut short ends with the signal's status.
    if (StopSignal() != 0 && command != QLatin1String("update") && command != QLatin1String("station"))
        return StopExitCode(StopSignal());
    // A success whose report was lost is no success to the script that waited for it.
    if (exitCode == 0 && outputLost) return 1;
    return exitCode;
}

// The object must carry command and exit_code: a missing code would read as 0, a success. Without
// json nothing is printed, but the status is settled all the same.
int Report(Console& console, bool json, QJsonObject object) {
    const QString command = object[QStringLiteral("command")].toString();
    int exitCode = FinalExitCode(command, object[QStringLiteral("exit_code")].toInt(), console.OutputLost());
    object[QStringLiteral("exit_code")] = exitCode;
    if (json && !console.JsonToStdout(JsonText(object))) {
        // stdout failed on this very object: the copy on stderr carries the status the process ends with.
        exitCode = FinalExitCode(command, exitCode, true);
        object[QStringLiteral("exit_code")] = exitCode;
        console.JsonToStderr(JsonText(object));
    }
    return exitCode;
}

// The caller's object must already hold the failing exit_code, since only the error is added here.
int RefuseFile(Console& console, bool json, QJsonObject object, const QString& file, const QString& reason) {
    const QString error = file + QStringLiteral(": ") + reason;
    console.Error(error);
    object[QStringLiteral("error")] = error;
    return Report(console, json, object);
}
