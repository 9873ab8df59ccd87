#include "cli/station_report.h"

#include <QJsonArray>

#include "cli/json_report.h"
#include "cli/stop_signals.h"
#include "cli/text_table.h"

namespace {

QString OrDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// Sums the three counters only: auditError stays empty in the result, so whoever needs it must
// look at each port's own count.
StationCount Total(const std::vector<StationCount>& counts) {
    StationCount total{QStringLiteral("total")};
    for (const StationCount& c : counts) {
        total.ok += c.ok;
        total.ng += c.ng;
        total.skipped += c.skipped;
    }
    return total;
}

QJsonObject CountJson(const StationCount& c) {
    QJsonObject o;
    o[QStringLiteral("ok")] = c.ok;
    o[QStringLiteral("ng")] = c.ng;
    o[QStringLiteral("skipped")] = c.skipped;
    return o;
}

}  // namespace

// Failure is tested first: a result that is not ok counts as NG even when its skipped flag is set.
StationOutcome OutcomeOf(const UpdateJobResult& r) {
    if (!r.ok) return StationOutcome::Ng;
    return r.skipped ? StationOutcome::Skipped : StationOutcome::Ok;
}

QString OutcomeText(StationOutcome outcome) {
    switch (outcome) {
        case StationOutcome::Ok:
            return QStringLiteral("OK");
        case StationOutcome::Ng:
            return QStringLiteral("NG");
        case StationOutcome::Skipped:
            return QStringLiteral("skipped");
    }
    return {};
}

void StationCount::Add(StationOutcome outcome) {
    switch (outcome) {
        case StationOutcome::Ok:
            ++ok;
            break;
        case StationOutcome::Ng:
            ++ng;
            break;
        case StationOutcome::Skipped:
            ++skipped;
            break;
    }
}

QString StationLine(const QString& port, const UpdateJobResult& r) {
    const StationOutcome outcome = OutcomeOf(r);
    QStringList words = {port, OutcomeText(outcome), OrDash(r.module), OrDash(r.romVersionAfter),
                         QStringLiteral("%1 s").arg(static_cast<double>(r.elapsedMs) / 1000.0, 0, 'f', 1)};
    // A module that needed retries is said so on its line: a cable getting worse shows before it fails.
    if (r.retries.Any()) words.append(QStringLiteral("retries %1").arg(r.retries.Total()));
    if (outcome == StationOutcome::Ng) {
        const QString token = OrDash(r.failureReason.isEmpty() ? r.failedStep : r.failureReason);
        const QString detail = r.failureDetail.isEmpty() ? r.error : r.failureDetail;
        words.append(detail.isEmpty() ? token : token + QStringLiteral(": ") + detail);
    }
    return words.join(QStringLiteral("  "));
}

QStringList StationCountTable(const std::vector<StationCount>& counts) {
    const auto row = [](const StationCount& c) {
        return QStringList{c.port, QString::number(c.ok), QString::number(c.ng), QString::number(c.skipped)};
    };
    std::vector<QStringList> rows = {
        {QStringLiteral("PORT"), QStringLiteral("OK"), QStringLiteral("NG"), QStringLiteral("SKIPPED")}};
    for (const StationCount& c : counts) rows.push_back(row(c));
    rows.push_back(row(Total(counts)));
    return AlignedColumns(rows);
}

// An empty list gives 0.
int StationExitCode(const std::vector<StationCount>& counts) {
    if (Total(counts).ng != 0) return 1;
    for (const StationCount& c : counts)
        if (!c.auditError.isEmpty()) return 1;  // a module that went unrecorded
    return 0;
}

QJsonObject StationModuleJson(const QString& port, const UpdateJobResult& r) {
    QJsonObject o = UpdateJobJson(r);
    // Set after the update's own fields, so these values replace any that UpdateJobJson stored
    // under the same names.
    o[QStringLiteral("command")] = QStringLiteral("station");
    o[QStringLiteral("record")] = QStringLiteral("module");
    o[QStringLiteral("port")] = port;
    o[QStringLiteral("outcome")] = OutcomeText(OutcomeOf(r));
    return o;
}

QJsonObject StationSummaryJson(const std::vector<StationCount>& counts, int stopSignal) {
    const int exitCode = StationExitCode(counts);
    // Result and exit code can differ: with no NG module but one unwritten audit line, the result
    // is OK and the exit code 1.
    QJsonObject o = CommandJson(QStringLiteral("station"), Total(counts).ng == 0, exitCode);
    o[QStringLiteral("record")] = QStringLiteral("summary");
    QJsonArray ports;
    for (const StationCount& c : counts) {
        QJsonObject p = CountJson(c);
        p[QStringLiteral("port")] = c.port;
        ports.append(p);
    }
    o[QStringLiteral("ports")] = ports;
    o[QStringLiteral("total")] = CountJson(Total(counts));
    // The key is present in every summary: null when stopSignal is 0.
    o[QStringLiteral("stopped_by")] = stopSignal ? QJsonValue(StopSignalName(stopSignal)) : QJsonValue();
    for (const StationCount& c : counts)
        if (!c.auditError.isEmpty())
            o[QStringLiteral("audit_error")] = c.port + QStringLiteral(": ") + c.auditError;
    return o;
}
