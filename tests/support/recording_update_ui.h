// The update run's windows for tests: every call is recorded in order.
#pragma once

#include <QStringList>

#include "writer/update/update_run.h"

// Stands in for the update run's windows: titles, stages and unexpected errors pile up in lists,
// while the enabled flags, notice and outcome keep just the latest value. Order holds within a
// list, not between lists.
class RecordingUpdateUi final : public UpdateRunUi {
  public:
    void SetMainWindowEnabled(bool enabled) override { mainWindowEnabled = enabled; }
    void SetUpdateCommandEnabled(bool enabled) override { updateCommandEnabled = enabled; }
    void SetStageTitle(const QString& text) override { titles << text; }
    void OpenResultWindow() override { ++resultWindowsOpened; }
    void SetResultNotice(const QString& text) override { notice = text; }
    void SetResultStage(const QString& text) override { stages << text; }
    void ShowOutcome(bool ok) override { outcome = ok ? QStringLiteral("OK") : QStringLiteral("NG"); }
    void FinishResultWindow() override { ++resultWindowsFinished; }
    void ReportUnexpectedError(const QString& text) override { unexpected << text; }

    bool mainWindowEnabled = true;
    bool updateCommandEnabled = true;
    QStringList titles, stages, unexpected;
    // outcome stays empty until ShowOutcome runs, so a run that ended without a verdict differs
    // from NG.
    QString notice, outcome;
    int resultWindowsOpened = 0;
    int resultWindowsFinished = 0;
};
