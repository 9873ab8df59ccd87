// The main window's log widget seen as the log area of the writer controller and of MainLog.
#pragma once

#include "writer/log_area.h"

class QPlainTextEdit;

class MemoLogArea final : public LogArea {
  public:
    explicit MemoLogArea(QPlainTextEdit* memo) : memo_(memo) {}

    void AppendLine(const QString& line) override;
    // Lines as the widget shows them; a cleared widget holds none although its document keeps one block.
    int LineCount() const override;
    void Clear() override;

  private:
    QPlainTextEdit* memo_;
    bool hasLines_ = false;
};
