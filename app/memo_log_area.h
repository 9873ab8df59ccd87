// The main window's log widget seen as the log area of the writer controller and of MainLog.
#pragma once

#include <QMetaObject>

#include "writer/log_area.h"

class QPlainTextEdit;

class MemoLogArea final : public LogArea {
  public:
    explicit MemoLogArea(QPlainTextEdit* memo);
    ~MemoLogArea() override;
    MemoLogArea(const MemoLogArea&) = delete;
    MemoLogArea& operator=(const MemoLogArea&) = delete;

    void AppendLine(const QString& line) override;
    // Lines as the widget shows them; a cleared widget holds none although its document keeps one block.
    int LineCount() const override;
    void Clear() override;
    // Back to the newest line and following again, wherever the user had scrolled: a new run is what the
    // operator watches next.
    void FollowNewest();

  private:
    bool UserScrolled() const;
    void KeepAtBottom();

    QPlainTextEdit* memo_;
    bool hasLines_ = false;
    // The view follows the newest line while the user leaves the scroll bar at the bottom, as a terminal
    // does.
    bool following_ = true;
    int lastPosition_ = 0;
    QMetaObject::Connection grown_;
};
