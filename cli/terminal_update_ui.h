// The update run's windows on the terminal: the stage texts drive the progress line, the outcome is kept
// for the report, nothing waits for a confirmation.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "cli/console.h"
#include "cli/failure_advice.h"
#include "cli/progress_bar.h"
#include "cli/recovery_command.h"
#include "writer/update/update_run.h"

class TerminalUpdateUi final : public UpdateRunUi {
  public:
    // arguments and port: what the advice's commands are made of; fixedRateToUse: after a bit rate the
    // link did not carry, the rate the commands must name instead of the one given (0: no usual rate is
    // slower, and no command is named: the one given would only fail again); nullopt: as given.
    TerminalUpdateUi(Console& console, QString prefix, ProgressSlot& progress, QStringList arguments,
                     QString port, std::function<std::optional<int32_t>()> fixedRateToUse)
        : console_(console),
          prefix_(std::move(prefix)),
          progress_(progress),
          arguments_(std::move(arguments)),
          port_(std::move(port)),
          fixedRateToUse_(std::move(fixedRateToUse)) {}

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
    QStringList Advice(FailureStage stage, const LinkFailure& failure) const override {
        const std::optional<int32_t> rate = fixedRateToUse_ ? fixedRateToUse_() : std::nullopt;
        if (rate && *rate == 0) return CliFailureAdvice(stage, {}, failure);
        return CliFailureAdvice(
            stage, AdviceCommandsFor(rate ? WithFixedBitRate(arguments_, *rate) : arguments_, port_),
            failure);
    }

  private:
    Console& console_;
    QString prefix_;
    ProgressSlot& progress_;
    QStringList arguments_;
    QString port_;
    std::function<std::optional<int32_t>()> fixedRateToUse_;
};
