#include "app/memo_log_area.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

MemoLogArea::MemoLogArea(QPlainTextEdit* memo) : memo_(memo) {
    // New lines, a wrapped line or a smaller window move the bottom away. QPlainTextEdit follows only while
    // the last line is wholly in sight, so once the window shrank under it the log would stop following.
    QScrollBar* bar = memo_->verticalScrollBar();
    grown_ = QObject::connect(bar, &QScrollBar::rangeChanged, memo_, [this](int, int) {
        if (following_ && !UserScrolled()) KeepAtBottom();
    });
}

MemoLogArea::~MemoLogArea() {
    // The widget outlives this object while its window is torn down.
    QObject::disconnect(grown_);
}

bool MemoLogArea::UserScrolled() const {
    // QPlainTextEdit moves the scroll bar with its signals blocked on some paths (page keys), so the user's
    // scrolling shows as a position other than the one the log last left it at.
    return memo_->verticalScrollBar()->value() != lastPosition_;
}

void MemoLogArea::KeepAtBottom() {
    QScrollBar* bar = memo_->verticalScrollBar();
    bar->setValue(bar->maximum());
    lastPosition_ = bar->value();
}

void MemoLogArea::AppendLine(const QString& line) {
    QScrollBar* bar = memo_->verticalScrollBar();
    // Where the user left the scroll bar decides: at the bottom the log follows, above it the view stays.
    if (UserScrolled()) following_ = bar->value() >= bar->maximum();
    if (hasLines_ && memo_->document()->isEmpty()) {
        // The only line so far is empty: appendPlainText would write into it instead of below it.
        QTextCursor cursor(memo_->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        cursor.insertText(line);
    } else {
        memo_->appendPlainText(line);
    }
    hasLines_ = true;
    if (following_) KeepAtBottom();
    lastPosition_ = bar->value();
}

void MemoLogArea::FollowNewest() {
    following_ = true;
    KeepAtBottom();
}

int MemoLogArea::LineCount() const {
    return hasLines_ ? memo_->document()->blockCount() : 0;
}

void MemoLogArea::Clear() {
    memo_->clear();
    hasLines_ = false;
    // A fresh log starts at its top, which is also its bottom.
    following_ = true;
    lastPosition_ = memo_->verticalScrollBar()->value();
}
