// The COM port setting dialog of the settings menu, and the main window's command that runs it.
#pragma once

#include <QCoreApplication>

#include "ports/fixed_dialog.h"
#include "widgets/modal_runner.h"
#include "writer/log_area.h"

class QComboBox;
class QPushButton;
class TFlashWrRXCont;
struct WriterSettings;

class TPortSetDlg final : public FixedDialog {
    Q_DECLARE_TR_FUNCTIONS(TPortSetDlg)

  public:
    explicit TPortSetDlg(QWidget* parent = nullptr);

    // Lists the controller's system ports sorted as text and preselects the port the controller's serial
    // component names (nothing when it is not listed).
    void Bind(const TFlashWrRXCont& rw);
    void BTCheckPortClick();

    QComboBox* ComComboBox1;
    QPushButton* BTCheckPort;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

// After OK with another port than the current one: opens it; when it opened the main window's port number
// follows and the main window's block is copied into the controller. Logs "Open COMn : OK/NG" unforced.
void ApplyChosenPort(TFlashWrRXCont& rw, WriterSettings& settings, const QString& chosen,
                     const MainLogFn& mainLog);

// MnSetCOMPortClick.
void RunPortSetDialog(QWidget* owner, TFlashWrRXCont& rw, WriterSettings& settings, const MainLogFn& mainLog,
                      const ModalRunner& runner);
