/*
 * Builds the result line: the port alone after a failure, one version after a skipped write, both
 * after an update.
 */
#include "app/result_facts.h"

#include <QCoreApplication>

namespace {
// Blanks count as unknown: " " gives "?", while " 1.20 " gives "1.20".
QString VersionOrUnknown(const QString& version) {
    return version.trimmed().isEmpty() ? QStringLiteral("?") : version.trimmed();
}
}  // namespace

QString ResultFactsText(const QString& portName, const UpdateOutcome& outcome, const QString& before,
                        const QString& after) {
    if (!outcome.ok) return portName;
    if (outcome.skipped)
        return QCoreApplication::translate("ResultFacts", "%1: 最新のため書き込みを省略 (%2)")
            .arg(portName, VersionOrUnknown(after));
    return QCoreApplication::translate("ResultFacts", "%1: 更新済み %2 → %3")
        .arg(portName, VersionOrUnknown(before), VersionOrUnknown(after));
}
