// A retry as the log says it: counted by its cause and logged, for the debug display, with the reason.
#pragma once

#include <QMap>
#include <QString>

#include "writer/detail_text.h"
#include "writer/retry_count.h"
#include "writer/writer_log.h"

void NoteRetry(RetryCount& count, const WriterLog& log, RetryCause cause, const DetailText& why);

// The causes that were counted, each with its count: "page-ack 1, boot-reply 2".
QString RetryCauseList(const RetryCount& count);
// The same causes by their tokens, for the JSON report and the audit line.
QMap<QString, int> RetryCauseCounts(const RetryCount& count);
