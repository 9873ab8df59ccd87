#include "app/confirm1_dlg.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>

#include "widgets/screen_centre.h"

namespace {
const QColor kMaroon(128, 0, 0);
constexpr int kWorkingPointSize = 18;
constexpr int kResultPointSize = 72;
// The designed client area, with a row added under the result for the facts line; it suits the Windows
// fonts the texts were laid out with.
constexpr int kFactsRowHeight = 24;
constexpr QSize kDesignedSize(313, 190 + kFactsRowHeight);

void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}
}  // namespace

TConfirm1Dlg::TConfirm1Dlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Confirm1Dlg"));
    setWindowTitle(tr("マイコンへの書き込み"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The Japanese fonts exist on Windows; elsewhere Qt picks a substitute and keeps the family name.
    setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    SetTextColour(this, Qt::blue);
    setFixedSize(kDesignedSize);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 40, 297, 97);
    Label1->setAlignment(Qt::AlignCenter);
    ShowWorking();

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(16, 12);
    Label2->setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    SetTextColour(Label2, kMaroon);

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(8, 140, 297, 20);
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 10));
    SetTextColour(Label3, Qt::black);

    OKBtn = new QPushButton(tr("確認"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(119, 156 + kFactsRowHeight, 75, 25);
    OKBtn->setDefault(true);
    OKBtn->setEnabled(false);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

void TConfirm1Dlg::SetLabel1Look(int pointSize, const QColor& colour) {
    Label1->setFont(QFont(QStringLiteral("ＭＳ ゴシック"), pointSize));
    SetTextColour(Label1, colour);
}

void TConfirm1Dlg::ShowWorking() {
    SetLabel1Look(kWorkingPointSize, Qt::blue);
}

void TConfirm1Dlg::ShowResult(bool ok) {
    SetLabel1Look(kResultPointSize, ok ? QColor(Qt::blue) : QColor(Qt::red));
    Label1->setText(ok ? QStringLiteral("OK") : QStringLiteral("NG"));
}

void TConfirm1Dlg::SetNotice(const QString& text) {
    Label2->setText(text);
    Label2->adjustSize();
    GrowToShow(Label2);
}

void TConfirm1Dlg::SetFacts(const QString& text) {
    Label3->setText(text);
    // Centred across the window; a longer text widens the label and, if need be, the window.
    const int needed = Label3->sizeHint().width();
    if (needed > Label3->width()) {
        Label3->resize(needed, Label3->height());
        GrowToShow(Label3);
    }
    Label3->move((width() - Label3->width()) / 2, Label3->y());
}

void TConfirm1Dlg::GrowToShow(const QWidget* child) {
    // Other fonts run wider: the window grows (never shrinks, so it does not jump between texts), with as
    // much room right of the text as left of it, and keeps the stage text and the button centred.
    const int needed = child->geometry().right() + 1 + child->x();
    if (needed <= width()) return;
    setFixedSize(needed, height());
    for (QWidget* centred :
         {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label3), static_cast<QWidget*>(OKBtn)})
        centred->move((needed - centred->width()) / 2, centred->y());
    if (isVisible()) CentreOnScreen(this);
}

void TConfirm1Dlg::OKBtnClick() {
    accept();
}

void TConfirm1Dlg::done(int result) {
    confirmed_ = true;
    QDialog::done(result);
}

void TConfirm1Dlg::WaitForConfirmation() {
    // A hidden window cannot be confirmed by anyone.
    if (confirmed_ || !isVisible()) return;
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

void TConfirm1Dlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

void TConfirm1Dlg::closeEvent(QCloseEvent* event) {
    // While the run works the window is disabled and must stay: it is the user's view of the run.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
