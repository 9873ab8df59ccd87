/*
 * Works as a cycle of fill, show and read back: Fill loads a request into the controls, the user
 * changes them, and Result turns them into a PortChoiceResult along with the dialog code. The
 * controls themselves hold the state, except for the re-write flag, which is kept in reWriteMode_
 * because its check box belongs to a separate, short-lived dialog that MnBtErrClick runs.
 * Double-clicks reach one shared handler by two ways, the dialog's own mouse event and an event
 * filter on the list.
 */
#include "ports/open_com1_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ports/conf_err_dlg.h"
#include "ports/device_manager.h"
#include "widgets/dialog_buttons.h"

namespace {
// The position in this table is the speedItem number of requests and results: 0 is 9600bps, 3 is
// 115.2kbps. Reordering the texts changes what a request selects.
const char* const kSpeedTexts[] = {"9600bps", "19.2kbps", "38.4kbps", "115.2kbps"};
}

TOpenCom1Dlg::TOpenCom1Dlg(QWidget* parent) : FixedDialog(parent) {
    setObjectName(QStringLiteral("OpenCom1Dlg"));
    setWindowTitle(tr("ダイアログ"));

    Label1 = new QLabel(tr("COMポート"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    STComPort = new QLabel(this);
    STComPort->setObjectName(QStringLiteral("STComPort"));
    STComPort->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    STComPort->setAlignment(Qt::AlignCenter);
    LBComPort = new QListWidget(this);
    LBComPort->setObjectName(QStringLiteral("LBComPort"));
    LBComPort->setSelectionMode(QAbstractItemView::SingleSelection);
    // An item view receives its mouse events on the viewport, so a filter on the list widget
    // itself would miss the double-clicks.
    LBComPort->viewport()->installEventFilter(this);
    CBAutoCheck = new QCheckBox(QStringLiteral("Auto Check"), this);
    CBAutoCheck->setObjectName(QStringLiteral("CBAutoCheck"));
    Button1 = new QPushButton(tr("ポートの確認..."), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    MnBtErr = new QPushButton(tr("再書込み設定..."), this);
    MnBtErr->setObjectName(QStringLiteral("MnBtErr"));
    // Focus stays on a side button after it was used; Enter must still mean "Open", not that button again.
    Button1->setAutoDefault(false);
    MnBtErr->setAutoDefault(false);
    StaticText1 = new QLabel(tr("書込スピード"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    CB_WrSpeed = new QComboBox(this);
    CB_WrSpeed->setObjectName(QStringLiteral("CB_WrSpeed"));
    RGComSpeed = new QGroupBox(this);
    RGComSpeed->setObjectName(QStringLiteral("RGComSpeed"));
    auto* speedLayout = new QVBoxLayout(RGComSpeed);
    auto* speedGroup = new QButtonGroup(RGComSpeed);
    for (int i = 0; i < 4; ++i) {
        RGComSpeedItems[i] = new QRadioButton(QString::fromLatin1(kSpeedTexts[i]), RGComSpeed);
        speedGroup->addButton(RGComSpeedItems[i], i);
        speedLayout->addWidget(RGComSpeedItems[i]);
    }
    const DialogButtons buttons = MakeDialogButtons(this, QStringLiteral("Open"));
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;

    // Both signals are needed: moving with the keys changes the row without a click, and clicking
    // the row that is already current does not change it.
    connect(LBComPort, &QListWidget::itemClicked, this, [this] { LBComPortClick(); });
    connect(LBComPort, &QListWidget::currentRowChanged, this, [this] { LBComPortClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(MnBtErr, &QPushButton::clicked, this, [this] { MnBtErrClick(); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(STComPort, 1, 0);
    grid->addWidget(LBComPort, 2, 0, 4, 1);
    grid->addWidget(CBAutoCheck, 0, 1);
    grid->addWidget(Button1, 1, 1);
    grid->addWidget(MnBtErr, 2, 1);
    grid->addWidget(StaticText1, 3, 1);
    grid->addWidget(CB_WrSpeed, 4, 1);
    grid->addWidget(RGComSpeed, 5, 1);
    grid->addLayout(buttons.row, 6, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // The speed group only carries the re-write speed; it is never shown.
    RGComSpeed->hide();
}

// Indexes outside their lists are tolerated: the write speed then shows no entry, no port row is
// selected, and the speed buttons stay as they were.
void TOpenCom1Dlg::Fill(const PortChoiceRequest& request) {
    setWindowTitle(request.caption);
    CBAutoCheck->setChecked(request.autoCheck);
    CB_WrSpeed->clear();
    CB_WrSpeed->addItems(request.writeSpeeds);
    CB_WrSpeed->setCurrentIndex(request.writeSpeedIndex >= 0 && request.writeSpeedIndex < CB_WrSpeed->count()
                                    ? request.writeSpeedIndex
                                    : -1);
    StaticText1->setVisible(request.writeSpeedVisible);
    CB_WrSpeed->setVisible(request.writeSpeedVisible);
    LBComPort->clear();
    LBComPort->addItems(request.ports);  // already in list-box order
    if (request.preselected >= 0 && request.preselected < LBComPort->count()) {
        LBComPort->setCurrentRow(request.preselected);
        STComPort->setText(LBComPort->item(request.preselected)->text());
    }
    if (request.speedItem >= 0 && request.speedItem < 4) RGComSpeedItems[request.speedItem]->setChecked(true);
    reWriteMode_ = request.reWriteMode;
}

// The other fields are filled even when the dialog was cancelled, so the caller has to look at ok
// first. selected is a row in the order of request.ports: with COM1, COM10, COM3 listed and COM3
// chosen it is 2, and with nothing selected it is -1.
PortChoiceResult TOpenCom1Dlg::Result(int dialogResult) const {
    PortChoiceResult result;
    result.ok = dialogResult == QDialog::Accepted;
    const auto selected = LBComPort->selectedItems();
    result.selected = selected.isEmpty() ? -1 : LBComPort->row(selected.first());
    result.autoCheck = CBAutoCheck->isChecked();
    // Item 1, 19.2kbps, is the fallback when no button is checked, which happens when Fill was
    // given a speedItem outside 0 to 3. The group is hidden, so the user cannot change a valid
    // item and it comes back as it was requested.
    result.speedItem = 1;
    for (int i = 0; i < 4; ++i)
        if (RGComSpeedItems[i]->isChecked()) result.speedItem = i;
    result.reWriteMode = reWriteMode_;
    return result;
}

// An empty selection leaves the last port name standing in STComPort.
void TOpenCom1Dlg::LBComPortClick() {
    const auto selected = LBComPort->selectedItems();
    if (!selected.isEmpty()) STComPort->setText(selected.first()->text());
}

void TOpenCom1Dlg::LBComPortDblClick(Qt::KeyboardModifiers modifiers) {
    if (!(modifiers & Qt::ControlModifier)) return;
    // isHidden() tells whether the label itself was hidden, even while the dialog is not on
    // screen; isVisible() would be false then in either case. The label's state decides for both
    // widgets, which keeps them in step.
    const bool show = StaticText1->isHidden();
    StaticText1->setVisible(show);
    CB_WrSpeed->setVisible(show);
}

void TOpenCom1Dlg::mouseDoubleClickEvent(QMouseEvent* event) {
    LBComPortDblClick(event->modifiers());
    event->accept();
}

bool TOpenCom1Dlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LBComPort->viewport() && event->type() == QEvent::MouseButtonDblClick)
        LBComPortDblClick(static_cast<QMouseEvent*>(event)->modifiers());
    // The event is passed on after the handler, so the list still does its own double-click work.
    return FixedDialog::eventFilter(watched, event);
}

void TOpenCom1Dlg::Button1Click() {
    OpenDeviceManager(this);
}

void TOpenCom1Dlg::MnBtErrClick() {
    TConfErrDlg dialog(this);
    dialog.CBReWrite->setChecked(reWriteMode_);
    // Anything but acceptance leaves the flag, the Auto Check box and the caption untouched.
    if (RunModal(modalRunner_, dialog) != QDialog::Accepted) return;
    reWriteMode_ = dialog.CBReWrite->isChecked();
    if (reWriteMode_) {
        // Disabling alone is not enough: Result reads isChecked() even from a disabled box, so the
        // tick has to be cleared too. Leaving the mode enables the box again but does not bring an
        // earlier tick back.
        CBAutoCheck->setChecked(false);
        CBAutoCheck->setEnabled(false);
        setWindowTitle(tr("シリアルポートのオープン［再書込みモード］"));
    } else {
        CBAutoCheck->setEnabled(true);
        setWindowTitle(tr("シリアルポートのオープン"));
    }
    // Back on the list with the chosen port still current: the keys go on from that port, and Enter opens
    // it, not whichever item a key happened to reach first.
    LBComPort->setFocus();
    OKBtn->setDefault(true);
}
