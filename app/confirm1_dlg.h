// The progress and result window of the update run: the stage while it works, then a large OK or NG
// that stays until "確認" is pressed.
#pragma once

#include <QCoreApplication>
#include <QDialog>

class QLabel;
class QPushButton;

class TConfirm1Dlg final : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(TConfirm1Dlg)

  public:
    explicit TConfirm1Dlg(QWidget* parent = nullptr);

    // Label1 at its working size (18 pt, blue).
    void ShowWorking();
    // Label1 at its result size (72 pt): "OK" in blue or "NG" in red.
    void ShowResult(bool ok);
    // Label2, sized to its text.
    void SetNotice(const QString& text);
    // Label3 under the stage or result: the port, then what became of the module.
    void SetFacts(const QString& text);
    // Returns once "確認" is pressed or the window is closed; at once when that has already happened.
    void WaitForConfirmation();
    bool Confirmed() const { return confirmed_; }

    void OKBtnClick();
    // "確認", Escape and the close box all end here.
    void done(int result) override;

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* OKBtn;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void SetLabel1Look(int pointSize, const QColor& colour);
    void GrowToShow(const QWidget* child);

    bool confirmed_ = false;
};
