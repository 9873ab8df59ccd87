// What the station prints: one line per module, the counts per port at the end, and with --json the same
// as JSON Lines (one object per module, then the summary object).
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "cli/update_job.h"

enum class StationOutcome { Ok, Ng, Skipped };
StationOutcome OutcomeOf(const UpdateJobResult& result);
// "OK", "NG", "skipped".
QString OutcomeText(StationOutcome outcome);

// The modules one port has seen.
struct StationCount {
    QString port;  // as given with --port
    int ok = 0;
    int ng = 0;
    int skipped = 0;
    QString auditError{};  // the last --log-file line of this port that could not be written (empty: none)
    void Add(StationOutcome outcome);
};

// port, OK/NG/skipped, module, version after, time; after NG the reason (its token, then its words).
QString StationLine(const QString& port, const UpdateJobResult& result);
// PORT OK NG SKIPPED, one row per port and a total row.
QStringList StationCountTable(const std::vector<StationCount>& counts);
// 0 when no module was NG and every audit line was written, else 1.
int StationExitCode(const std::vector<StationCount>& counts);

// The update's fields of one module (json_report.h) under "record": "module", and "outcome".
QJsonObject StationModuleJson(const QString& port, const UpdateJobResult& result);
// "record": "summary", the counts per port and in total, the signal that ended the station and, when a
// --log-file line could not be written, audit_error. Its result is OK when no module was NG.
QJsonObject StationSummaryJson(const std::vector<StationCount>& counts, int stopSignal);
