/*
 * Counts and logs a retry in one call, and turns the counts into a list or a map by token.
 */
#include "writer/retry_note.h"

#include <QCoreApplication>
#include <QStringList>

void NoteRetry(RetryCount& count, const WriterLog& log, RetryCause cause, const DetailText& why) {
    count.Add(cause);
    log.Add(QCoreApplication::translate("TFlashWrRXCont", "再試行 (%1): %2")
                .arg(QLatin1String(RetryCauseToken(cause)), why.Translated()),
            false);
}

QString RetryCauseList(const RetryCount& count) {
    QStringList causes;
    // Follows the order of RetryCause: "boot-reply 2, page-ack 1".
    count.ForEachCounted([&](RetryCause cause, int n) {
        causes.append(QStringLiteral("%1 %2").arg(QLatin1String(RetryCauseToken(cause))).arg(n));
    });
    return causes.join(QStringLiteral(", "));
}

QMap<QString, int> RetryCauseCounts(const RetryCount& count) {
    // QMap sorts by key, so boot-reply comes before checksum-error here, unlike in the list.
    QMap<QString, int> counts;
    count.ForEachCounted(
        [&](RetryCause cause, int n) { counts[QString::fromLatin1(RetryCauseToken(cause))] = n; });
    return counts;
}
