// The startup connection without dialogs: the port choice is answered from the command line (one port:
// that port alone, as the single-port scan; none or several: every listed port), the scan's progress text
// goes to the progress line.
#pragma once

#include <QString>

#include "cli/progress_bar.h"
#include "writer/startup_ui.h"

class TerminalStartupUi final : public StartupUi {
  public:
    struct Answer {
        QString port;  // empty: scan every listed port
        bool reWriteMode = false;
        int32_t speed = 19200;
    };
    TerminalStartupUi(Answer answer, ProgressSlot& progress)
        : answer_(std::move(answer)), progress_(progress) {}

    PortChoiceResult ChoosePort(const PortChoiceRequest& request) override;
    void OpenProgress(const QString& caption, const QString& text) override;
    void SetProgressText(const QString& text) override;
    void CloseProgress() override;
    void SetStatusText(const QString&) override {}
    void CloseMainWindow() override {}
    void SetUpdateCommandEnabled(bool enabled) override { updateCommandEnabled_ = enabled; }

    // false when the chosen port was not among the listed ones: nothing was scanned.
    bool PortListed() const { return portListed_; }

  private:
    Answer answer_;
    ProgressSlot& progress_;
    bool portListed_ = true;
    bool updateCommandEnabled_ = true;
};
