// The port dialogs are fixed-size and open in the middle of the screen, not over their parent.
#pragma once

#include <QDialog>
#include <QScreen>

class FixedDialog : public QDialog {
  public:
    using QDialog::QDialog;

  protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        if (const QScreen* screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
};
