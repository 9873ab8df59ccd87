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
    for (size_t i = 0; i < kRetryCauseCount; ++i) {
        const auto cause = static_cast<RetryCause>(i);
        if (count.Of(cause) != 0)
            causes.append(
                QStringLiteral("%1 %2").arg(QLatin1String(RetryCauseToken(cause))).arg(count.Of(cause)));
    }
    return causes.join(QStringLiteral(", "));
}
