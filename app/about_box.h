// The About box: created once at start and shown on demand.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The product version built into the program (the CMake project version); empty when the build gave none.
QString ProductVersion();

class TAboutBox final : public QDialog {
  public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QPushButton* OKButton;

  protected:
    void showEvent(QShowEvent* event) override;
};
