// The About box: created once at start and shown on demand.
#pragma once

#include <QCoreApplication>
#include <QDialog>

class QLabel;
class QPushButton;

// The product version built into the program (the CMake project version); empty when the build gave none.
QString ProductVersion();

class TAboutBox final : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(TAboutBox)

  public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;  // the product's copyright notice, which the menu's hint promises
    QPushButton* OKButton;

  protected:
    void showEvent(QShowEvent* event) override;
};
