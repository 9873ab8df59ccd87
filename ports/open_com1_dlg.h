// The port choice dialog of the startup connection.
#pragma once

#include <QCoreApplication>

#include "ports/fixed_dialog.h"
#include "widgets/modal_runner.h"
#include "writer/startup_ui.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

class TOpenCom1Dlg final : public FixedDialog {
    Q_DECLARE_TR_FUNCTIONS(TOpenCom1Dlg)

  public:
    explicit TOpenCom1Dlg(QWidget* parent = nullptr);

    // Fills the controls from the startup connection's request; Result() reads them back.
    void Fill(const PortChoiceRequest& request);
    PortChoiceResult Result(int dialogResult) const;

    // Runs the re-write setting dialog (the runner lets tests answer it).
    void SetModalRunner(ModalRunner runner) { modalRunner_ = std::move(runner); }
    bool ReWriteMode() const { return reWriteMode_; }

    void LBComPortClick();
    // Only with Ctrl held: shows or hides the write-speed drop-down and its label together.
    void LBComPortDblClick(Qt::KeyboardModifiers modifiers);
    void Button1Click();
    void MnBtErrClick();

    QLabel* Label1;
    QLabel* STComPort;
    QListWidget* LBComPort;
    QCheckBox* CBAutoCheck;
    QPushButton* Button1;
    QPushButton* MnBtErr;
    QLabel* StaticText1;
    QComboBox* CB_WrSpeed;
    QGroupBox* RGComSpeed;
    QRadioButton* RGComSpeedItems[4];
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ModalRunner modalRunner_;
    bool reWriteMode_ = false;
};
