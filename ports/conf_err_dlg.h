// The re-write setting dialog: one check box that switches the re-write mode, with advice.
#pragma once

#include <QCoreApplication>

#include "ports/fixed_dialog.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

class TConfErrDlg final : public FixedDialog {
    Q_DECLARE_TR_FUNCTIONS(TConfErrDlg)

  public:
    explicit TConfErrDlg(QWidget* parent = nullptr);

    QCheckBox* CBReWrite;
    QPlainTextEdit* Memo1;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};
