/*
 * Carries out the window side of the startup connection for a caller that does the scanning. The
 * port choice is a modal dialog that lives for one call, while the progress window stays between
 * OpenProgress and CloseProgress and can be closed by the user meanwhile. Such a close only sets a
 * flag, which the caller has to poll.
 */
#include "ports/widget_startup_ui.h"

#include <QFrame>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "ports/open_com1_dlg.h"

WidgetStartupUi::~WidgetStartupUi() {
    delete progress_;
}

PortChoiceResult WidgetStartupUi::ChoosePort(const PortChoiceRequest& request) {
    TOpenCom1Dlg dialog(hooks_.window);
    dialog.SetModalRunner(hooks_.runModal);
    dialog.Fill(request);
    const int result = RunModal(hooks_.runModal, dialog);
    // Read while the dialog still exists, since the answer comes from its controls.
    return dialog.Result(result);
}

void WidgetStartupUi::OpenProgress(const QString& caption, const QString& text) {
    delete progress_;
    progressClosedByUser_ = false;
    progress_ = new TGuage1Dlg(hooks_.window);
    progress_->setWindowFlag(Qt::WindowStaysOnTopHint);
    // Gone from the screen, the scan must not go on as if the window were still waiting for it.
    QObject::connect(progress_, &QDialog::finished, progress_, [this] { progressClosedByUser_ = true; });
    progress_->show();
    progress_->Button1->hide();
    progress_->Panel2->hide();
    progress_->ProgressBar1->hide();
    progress_->setWindowTitle(caption);
    progress_->Label1->setText(text);
    // Painted before the first attempt blocks for a while.
    if (hooks_.processEvents) hooks_.processEvents();
    progress_->show();
    progress_->raise();
    progress_->activateWindow();
    if (hooks_.processEvents) hooks_.processEvents();
}

void WidgetStartupUi::SetProgressText(const QString& text) {
    if (progress_) progress_->Label1->setText(text);
}

void WidgetStartupUi::CloseProgress() {
    if (!progress_) return;
    QObject::disconnect(progress_, &QDialog::finished, nullptr, nullptr);  // this close is the scan's own
    progress_->close();
    // Deleting the window resets the QPointer to null, so a second CloseProgress or a late
    // SetProgressText does nothing.
    delete progress_;
}

void WidgetStartupUi::SetStatusText(const QString& text) {
    if (hooks_.setStatusText) hooks_.setStatusText(text);
}

void WidgetStartupUi::CloseMainWindow() {
    // Set even when no window is closed, so a cancelled reconnect is recorded too.
    closing_ = true;
    if (hooks_.window && hooks_.cancelClosesWindow)
        QMetaObject::invokeMethod(hooks_.window, &QWidget::close, Qt::QueuedConnection);
}

void WidgetStartupUi::SetUpdateCommandEnabled(bool enabled) {
    if (hooks_.setUpdateCommandEnabled) hooks_.setUpdateCommandEnabled(enabled);
}
