// The startup connection's windows made of widgets: the port choice dialog, the scan progress window and
// the hooks into the main window.
#pragma once

#include <QPointer>
#include <functional>

#include "ports/guage1_dlg.h"
#include "widgets/modal_runner.h"
#include "writer/startup_ui.h"

class QWidget;

struct MainWindowHooks {
    QWidget* window = nullptr;
    std::function<void(const QString&)> setStatusText;
    std::function<void(bool)> setUpdateCommandEnabled;
    ModalRunner runModal;  // for the port choice and the re-write setting dialogs
    // Lets pending events run (the progress window is painted before the first attempt).
    std::function<void()> processEvents;
    // Cancel in the port choice closes the main window at start; a later reconnect only gives up.
    bool cancelClosesWindow = true;
};

class WidgetStartupUi final : public StartupUi {
  public:
    explicit WidgetStartupUi(MainWindowHooks hooks) : hooks_(std::move(hooks)) {}
    ~WidgetStartupUi() override;

    PortChoiceResult ChoosePort(const PortChoiceRequest& request) override;
    void OpenProgress(const QString& caption, const QString& text) override;
    void SetProgressText(const QString& text) override;
    void CloseProgress() override;
    void SetStatusText(const QString& text) override;
    // Asked from inside the controller: the window closes once control is back in the event loop, so the
    // controller it owns outlives the call.
    void CloseMainWindow() override;
    void SetUpdateCommandEnabled(bool enabled) override;

    // Cancel was chosen in the port choice (at start the main window is then closing).
    bool MainWindowClosing() const { return closing_; }
    // The user closed the progress window (its close box, Esc): the scan is to stop at its next safe point.
    bool ProgressClosedByUser() const { return progressClosedByUser_; }
    TGuage1Dlg* Progress() const { return progress_; }

  private:
    MainWindowHooks hooks_;
    QPointer<TGuage1Dlg> progress_;
    bool closing_ = false;
    bool progressClosedByUser_ = false;
};
