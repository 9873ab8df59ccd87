// The port dialogs are fixed-size and open in the middle of the screen, not over their parent.
#pragma once

#include <QDialog>

#include "widgets/screen_centre.h"

class FixedDialog : public QDialog {
  public:
    using QDialog::QDialog;

  protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        CentreOnScreen(this);
    }
};
