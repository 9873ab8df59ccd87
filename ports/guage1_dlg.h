// The progress window of the reader scan (and, by design, of any long conversion).
#pragma once

#include <QCoreApplication>

#include "ports/fixed_dialog.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

class TGuage1Dlg final : public FixedDialog {
    Q_DECLARE_TR_FUNCTIONS(TGuage1Dlg)

  public:
    explicit TGuage1Dlg(QWidget* parent = nullptr);

    void Button1Click() { KeepGoing = false; }

    // Set at creation and whenever the window is shown; cleared by Cancel. The reader scan does not read it.
    bool KeepGoing = true;

    QLabel* Label1;
    QFrame* Panel2;
    QProgressBar* ProgressBar1;
    QPushButton* Button1;

  protected:
    void showEvent(QShowEvent* event) override;
};
