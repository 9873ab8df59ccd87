// The update run's windows on the terminal: the stage texts drive the progress line, the outcome is kept
// for the report, nothing waits for a confirmation.
#pragma once

#include <QString>

#include "cli/console.h"
#include "cli/failure_advice.h"
#include "cli/progress_bar.h"
#include "writer/update_run.h"

class TerminalUpdateUi final : public UpdateRunUi {
  public:
    TerminalUpdateUi(Console& console, QString prefix, ProgressSlot& progress, AdviceCommands advice)
        : console_(console), prefix_(std::move(prefix)), progress_(progress), advice_(std::move(advice)) {}

    void SetMainWindowEnabled(bool) override {}
    void SetUpdateCommandEnabled(bool) override {}
    void SetStageTitle(const QString& text) override { progress_.SetStep(text); }
    void OpenResultWindow() override {}
    void SetResultNotice(const QString&) override {}
    void SetResultStage(const QString& text) override { progress_.SetStatus(text); }
    void ShowOutcome(bool) override {}
    void FinishResultWindow() override { progress_.Finish(); }
    // An error that broke off the run: the window's error report becomes a line.
    void ReportUnexpectedError(const QString& text) override { console_.Error(prefix_ + text); }
    // No check box and no program to start again: the commands to type.
    QStringList Advice(FailureStage stage) const override { return CliFailureAdvice(stage, advice_); }

  private:
    Console& console_;
    QString prefix_;
    ProgressSlot& progress_;
    AdviceCommands advice_;
};
