// FormShow's start-up work and the reconnect command: the port choice and reader scan, the look for a
// module left in its boot program, then the readiness check that decides whether the update command may run.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "app/last_port.h"
#include "app/rx_prog_app_form.h"
#include "ports/widget_startup_ui.h"
#include "writer/boot/boot_program_probe.h"
#include "writer/port/port_names.h"

namespace {
// The speed the update run matches the boot program at; a boot program matched at another one keeps it
// until the module is restarted.
constexpr int32_t kReWriteMatchSpeed = 19200;
}  // namespace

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

void TRXProgAppForm::SetCommandsEnabled(bool enabled) {
    menuBar()->setEnabled(enabled);
    if (auto* toolBar = findChild<QToolBar*>(QStringLiteral("ToolBar1"))) toolBar->setEnabled(enabled);
    action(QStringLiteral("MnClear"))->setEnabled(enabled);
    action(QStringLiteral("MnProgram"))->setEnabled(enabled && updateCommandEnabled_);
}

void TRXProgAppForm::PreselectPort(int portNumber) {
    settings_.block.portNumber = portNumber;
    if (controller_) controller_->CopyBlock(settings_.block);
}

void TRXProgAppForm::StartupConnection() {
    Connect(true);
}

void TRXProgAppForm::ReconnectClick() {
    // Never under a running update or another operation that has let events run.
    if (updateRunning_ || ControllerInUse() || !controller_) return;
    MainLog(QString(), true);
    // Every reconnect starts as the first start does: re-write mode is chosen again or not at all.
    controller_->SetReWriteMode(false);
    Connect(false);
}

void TRXProgAppForm::Connect(bool atStart) {
    if (!controller_) return;
    WidgetStartupUi ui(MainWindowHooks{
        this,
        [this](const QString& text) { statusBar()->showMessage(text); },
        [this](bool enabled) { SetUpdateCommandEnabled(enabled); },
        [this](QDialog& dialog) { return RunModal(dialog); },
        [this] { ProcessEvents(); },
        atStart,
    });
    // Closing the scan's progress window stops the scan as a close of the main window does.
    const std::function<bool()> stopRequested = controller_->StopRequestAsked();
    controller_->SetStopRequest(
        [&ui, stopRequested] { return ui.ProgressClosedByUser() || (stopRequested && stopRequested()); });
    const int found = controller_->StartupConnect(ui, settings_.block.rwSpeedIndex);
    controller_->SetStopRequest(stopRequested);
    // After Cancel at start the window is closing and releases the controller: nothing more is asked of
    // it; a reconnect given up leaves everything as it was. A close asked for during the scan stopped it;
    // the window closes as soon as this returns.
    if (ui.MainWindowClosing() || closePending_) return;
    if (!found && ui.ProgressClosedByUser()) {
        // Nothing was found, and nothing more is probed: the operator asked the scan to stop.
        controller_->Reader().SetReaderReady(false);
        SetUpdateCommandEnabled(false);
        MainLog(tr("R/Wの検索を中止しました。R/Wは見つかっていません。"), true);
        return;
    }
    if (!found && !controller_->ReWriteMode()) OfferReWriteForBootProgram(ui);
    if (closePending_) return;
    controller_->ReadinessCheck(found, ui);
    if (found && !controller_->ReaderReady()) RefuseUnsupportedModule();
    // A reconnect after a failure or a late plug-in brings the command back as soon as a module answers.
    SetUpdateCommandEnabled(controller_->ReaderReady());
    if (found && controller_->ReaderReady()) RememberPort(settings_.block.portNumber);
}

void TRXProgAppForm::OfferReWriteForBootProgram(StartupUi& ui) {
    // A module whose update broke off after the erase starts in its boot program: the reader scan cannot
    // see it, but the bit-rate matching's zeros (and nothing after them) get its answer.
    if (controller_->Reader().ScannedPorts().empty()) return;
    std::optional<uint8_t> port;
    std::optional<int32_t> speed;
    {
        ui.OpenProgress(tr("しばらくお待ちください"), tr("ブートプログラムで応答するR/Wを探しています..."));
        const MessagesToLog quiet(*this);  // a port that would not open has been reported by the scan
        for (const uint8_t scanned : controller_->Reader().ScannedPorts()) {
            if (closePending_) break;
            if ((speed = BootProgramAnswerSpeed(*controller_, scanned))) {
                port = scanned;
                break;
            }
        }
        ui.CloseProgress();
    }
    if (!port || closePending_) return;
    const QString name = ComPortName(*port);
    MainLog(
        tr("%1 "
           "のR/Wモジュールはブートプログラムでのみ応答します。ファームウェアの書き込みが完了していません。")
            .arg(name),
        true);
    const bool restartFirst = *speed != kReWriteMatchSpeed;
    QString question = tr("%1 のR/Wモジュールはブートプログラムでのみ応答します。\n"
                          "ファームウェアの書き込みが完了していません。\n\n"
                          "再書き込みモードにして、%1 でアップデートを行いますか？")
                           .arg(name);
    if (restartFirst) question += QStringLiteral("\n") + tr("（先にR/Wの電源を入れ直してください。）");
    QMessageBox box(QMessageBox::Question, QStringLiteral("VK6Update"), question,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::Yes);
    if (RunModal(box) != QMessageBox::Yes) return;
    controller_->UseReWriteMode(*port, kReWriteMatchSpeed);
    if (restartFirst) MainLog(tr("R/Wの電源を入れ直してから、アップデートを行ってください。"), true);
}

void TRXProgAppForm::RefuseUnsupportedModule() {
    // The box alone is gone once closed: the log keeps which module it was, and the update command is
    // greyed so that it cannot be started on a module this tool does not serve.
    const QString model = QString::fromLatin1(controller_->ModelNameText().data()).trimmed();
    MainLog(tr("対応外のR/Wモジュールのため、アップデートできません（機種名: %1）。")
                .arg(model.isEmpty() ? QStringLiteral("-") : model),
            true);
    SetUpdateCommandEnabled(false);
}
