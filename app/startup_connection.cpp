// FormShow's start-up work: the port choice and reader scan, then the readiness check that decides
// whether the update command may run.
#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>

#include "app/rx_prog_app_form.h"
#include "ports/widget_startup_ui.h"

void TRXProgAppForm::SetUpdateCommandEnabled(bool enabled) {
    updateCommandEnabled_ = enabled;
    TB_Write->setEnabled(enabled);
    // F9 is the pop-up's item: greyed with the others so that no key starts what the menu refuses.
    if (QAction* program = action(QStringLiteral("MnProgram"))) program->setEnabled(enabled);
    // The menu itself, not only its entry: a menu re-enables its entry whenever the disabled main window is
    // enabled again (after an update in re-write mode).
    if (QMenu* farm = menu(QStringLiteral("MnFarm"))) {
        farm->setEnabled(enabled);
        farm->menuAction()->setEnabled(enabled);
    }
}

void TRXProgAppForm::StartupConnection() {
    if (!controller_) return;
    WidgetStartupUi ui(MainWindowHooks{
        this,
        [this](const QString& text) { statusBar()->showMessage(text); },
        [this](bool enabled) { SetUpdateCommandEnabled(enabled); },
        [this](QDialog& dialog) { return RunModal(dialog); },
        [this] { ProcessEvents(); },
    });
    // Closing the scan's progress window stops the scan as a close of the main window does.
    const std::function<bool()> stopRequested = controller_->StopRequested;
    controller_->StopRequested = [&ui, stopRequested] {
        return ui.ProgressClosedByUser() || (stopRequested && stopRequested());
    };
    const int found = controller_->StartupConnect(ui, settings_.block.rwSpeedIndex);
    controller_->StopRequested = stopRequested;
    // After Cancel the window is closing and releases the controller: nothing more is asked of it. A close
    // asked for during the scan stopped it; the window closes as soon as this returns.
    if (ui.MainWindowClosing() || closePending_) return;
    if (!found && ui.ProgressClosedByUser()) {
        // Nothing was found, and nothing more is probed: the operator asked the scan to stop.
        controller_->ReaderReady = false;
        SetUpdateCommandEnabled(false);
        MainLog(tr("R/Wの検索を中止しました。R/Wは見つかっていません。"), true);
        return;
    }
    controller_->ReadinessCheck(found, ui);
    if (found && !controller_->ReaderReady) RefuseUnsupportedModule();
}

void TRXProgAppForm::RefuseUnsupportedModule() {
    // The box alone is gone once closed: the log keeps which module it was, and the update command is
    // greyed so that it cannot be started on a module this tool does not serve.
    const QString model = QString::fromLatin1(controller_->ModelNameText.data()).trimmed();
    MainLog(tr("対応外のR/Wモジュールのため、アップデートできません（機種名: %1）。")
                .arg(model.isEmpty() ? QStringLiteral("-") : model),
            true);
    SetUpdateCommandEnabled(false);
}
