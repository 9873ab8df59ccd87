#include "app/memo_log_area.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

void MemoLogArea::AppendLine(const QString& line) {
    if (hasLines_ && memo_->document()->isEmpty()) {
        // The only line so far is empty: appendPlainText would write into it instead of below it.
        QTextCursor cursor(memo_->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        cursor.insertText(line);
        memo_->moveCursor(QTextCursor::End);
        memo_->ensureCursorVisible();
    } else {
        memo_->appendPlainText(line);
    }
    hasLines_ = true;
}

int MemoLogArea::LineCount() const {
    return hasLines_ ? memo_->document()->blockCount() : 0;
}

void MemoLogArea::Clear() {
    memo_->clear();
    hasLines_ = false;
}
