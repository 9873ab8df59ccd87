// The update command: the update run with the main window's state, the stage text, the progress/result
// window and the sounds; and the application's report of errors nothing else handles.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <functional>
#include <memory>

#include "app/confirm1_dlg.h"
#include "app/last_port.h"
#include "app/result_facts.h"
#include "app/rx_prog_app_form.h"
#include "app/update_audit.h"
#include "services/audit_log.h"
#include "writer/port/port_names.h"
#include "writer/reader/eeprom_procedures.h"
#include "writer/update/update_run.h"

namespace {
QString UpdateRunningNotice() {
    return TRXProgAppForm::tr("アップデート中は終了できません。アップデートが終わるまでお待ちください。");
}
// The notice's box breaks the text between its sentences, never inside a word of the last one.
QString UpdateRunningNoticeBox() {
    return TRXProgAppForm::tr("アップデート中は終了できません。\nアップデートが終わるまでお待ちください。");
}

// Beside the result window rather than over its progress text: below it, or above it where the screen
// ends first.
void PlaceBeside(QWidget& notice, const QWidget& result) {
    const QRect window = result.frameGeometry();
    const QSize size = notice.frameGeometry().size();
    constexpr int kGap = 8;
    QPoint at(window.center().x() - size.width() / 2, window.bottom() + 1 + kGap);
    if (const QScreen* screen = result.screen();
        screen != nullptr && at.y() + size.height() > screen->availableGeometry().bottom())
        at.setY(window.top() - kGap - size.height());
    notice.move(at);
}
}  // namespace

class WindowUpdateUi final : public UpdateRunUi {
  public:
    explicit WindowUpdateUi(TRXProgAppForm& form) : form_(form) {}
    ~WindowUpdateUi() override { Discard(); }

    void SetMainWindowEnabled(bool enabled) override { form_.SetCommandsEnabled(enabled); }
    void SetUpdateCommandEnabled(bool enabled) override { form_.SetUpdateCommandEnabled(enabled); }
    void SetStageTitle(const QString& text) override { form_.STTitle->setText(text); }

    void OpenResultWindow() override {
        Discard();
        // No parent: a disabled main window would disable it too, and it must take "確認" while the
        // main window is still disabled after a good run.
        window_ = std::make_unique<TConfirm1Dlg>();
        form_.resultWindow_ = window_.get();
        window_->OKBtn->setEnabled(false);
        window_->Label1->clear();
        window_->SetNotice(QString());
        window_->setEnabled(false);
        window_->ShowWorking();
        window_->SetFacts(ComPortName(form_.settings().block.portNumber));
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
    void SetResultNotice(const QString& text) override {
        if (window_) window_->SetNotice(text);
    }
    void SetResultStage(const QString& text) override {
        if (window_) window_->Label1->setText(text);
    }
    void SetResultFacts(const QString& text) {
        if (window_) window_->SetFacts(text);
    }
    void ShowOutcome(bool ok) override {
        // The refusal's reason has passed: the outcome is shown without it.
        if (form_.updateRunningNotice_ != nullptr) form_.updateRunningNotice_->close();
        if (window_) window_->ShowResult(ok);
        if (ok)
            form_.PlayOkSound();
        else
            form_.PlayNgSound();
    }
    void FinishResultWindow() override {
        if (!window_) return;
        window_->raise();
        window_->activateWindow();
        form_.ProcessEvents();
        window_->setEnabled(true);
        window_->OKBtn->setEnabled(true);
        // A close of the program asked for during the run does not wait for the confirmation.
        if (!form_.closePending_) {
            if (form_.resultConfirm_)
                form_.resultConfirm_(*window_);
            else
                window_->WaitForConfirmation();
        }
        Discard();
    }
    void ReportUnexpectedError(const QString& text) override { form_.ReportError(text); }
    QString ReasonLine(const LinkFailure& failure) const override {
        return FailureReasonLineOnPort(failure, ComPortName(form_.settings().block.portNumber));
    }
    void OutcomeKnown(const UpdateOutcome& outcome) override {
        if (onOutcome) onOutcome(outcome);
    }

    std::function<void(const UpdateOutcome&)> onOutcome;  // before the result window waits for "確認"

  private:
    void Discard() {
        form_.resultWindow_ = nullptr;
        if (!window_) return;
        window_->close();
        window_.reset();
    }

    TRXProgAppForm& form_;
    std::unique_ptr<TConfirm1Dlg> window_;
};

void TRXProgAppForm::TB_WriteClick() {
    // A shortcut can reach here while its menu is greyed (Ctrl+U of a disabled menu); one run at a time,
    // and none while another operation (the start-up scan) has let events run.
    if (!updateCommandEnabled_ || updateRunning_ || ControllerInUse() || !controller_) return;
    if (!controller_->ReaderReady()) {
        controller_->ShowErrorBox();
        return;
    }
    // A path found unusable only after the flash would leave the run unrecorded, or the module flashed
    // without the EEPROM restore the settings ask for.
    if (const QString problem = OutputPathProblem(); !problem.isEmpty()) {
        MainLog(problem, true);
        MainLog(tr("アップデートを中止しました。R/Wには何も送信していません。"), true);
        return;
    }
    updateRunning_ = true;
    closeRefusalLogged_ = false;
    logArea_->FollowNewest();
    {
        WindowRunFacts facts{settings_.block.portNumber, ReplyText(controller_->RomVersionText()),
                             DropFileName};
        WindowUpdateUi ui(*this);
        // The line is written as soon as the outcome is known, not after the user's confirmation.
        ui.onOutcome = [this, &facts, &ui](const UpdateOutcome& outcome) {
            facts.durationMs = outcome.durationMs;
            ui.SetResultFacts(ResultFactsText(ComPortName(facts.portNumber), outcome, facts.romVersionBefore,
                                              ReplyText(controller_->RomVersionText())));
            if (settings_.main.auditLog && outcome.ran) WriteAuditLine(outcome, facts);
        };
        const UpdateOutcome outcome = UpdateRun(
            *controller_, settings_, ui, [this](const QString& text, bool force) { MainLog(text, force); });
        // The window's stage numbers stop at 4: a failed version read-back is its stage 0.
        failureStage_ = outcome.stage == FailureStage::RomVersion ? FailureStage::None : outcome.stage;
        if (outcome.ok) RememberPort(settings_.block.portNumber);
    }
    updateRunning_ = false;
    if (updateRunningNotice_ != nullptr) updateRunningNotice_->close();  // its reason has passed
    if (closePending_) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TRXProgAppForm::WriteAuditLine(const UpdateOutcome& outcome, const WindowRunFacts& facts) {
    const QString file = AuditLogFile();  // tried before the run (OutputPathProblem)
    QString error;
    if (!AppendAuditLine(file, AuditLine(WindowAuditRecord(*controller_, outcome, facts)), &error))
        MainLog(tr("監査ログを %1 に書き込めませんでした: %2").arg(QDir::toNativeSeparators(file), error),
                true);
}

QString TRXProgAppForm::OutputPathProblem() {
    if (settings_.main.auditLog) {
        const QString file = AuditLogFile();
        // The trail's usual place is the user's data directory, which a first run may not have made yet.
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (const QString problem = AuditLogFileProblem(file); !problem.isEmpty())
            return tr("監査ログ %1 に書き込めません: %2").arg(QDir::toNativeSeparators(file), problem);
    }
    if (settings_.main.eepromRestore) {
        const QString folder = eeprom::DefaultBackupDirectory();
        if (const QString problem = eeprom::BackupDirectoryProblem(folder); !problem.isEmpty())
            return tr("EEPROMのバックアップ先 %1 に書き込めません: %2")
                .arg(QDir::toNativeSeparators(folder), problem);
    }
    return {};
}

bool TRXProgAppForm::DeferCloseWhileUpdating() {
    if (!updateRunning_) return false;
    if (resultWindow_ != nullptr && resultWindow_->OKBtn->isEnabled()) {
        // The outcome is on screen: the close confirms it, and the window closes once the run has ended.
        closePending_ = true;
        resultWindow_->OKBtnClick();
        return true;
    }
    // Ending the program now would cut the update off with the module half-written: refuse and say why.
    // The notice must not block: the run goes on in this thread's event loop meanwhile.
    if (updateRunningNotice_ == nullptr) {
        updateRunningNotice_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("VK6Update"),
                                               UpdateRunningNoticeBox(), QMessageBox::Ok);
        updateRunningNotice_->setAttribute(Qt::WA_DeleteOnClose);
        updateRunningNotice_->setWindowModality(Qt::NonModal);
        updateRunningNotice_->setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    updateRunningNotice_->show();
    if (resultWindow_ != nullptr) PlaceBeside(*updateRunningNotice_, *resultWindow_);
    updateRunningNotice_->raise();
    // However often the operator tries, the log says it once.
    if (!closeRefusalLogged_) MainLog(UpdateRunningNotice(), true);
    closeRefusalLogged_ = true;
    return true;
}

void TRXProgAppForm::ReportError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("VK6Update"), text, QMessageBox::Ok, this);
    RunModal(box);
}
