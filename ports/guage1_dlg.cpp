/*
 * Lays out a progress window with a label, a bar and a Cancel button. Cancel neither closes the
 * window nor stops any work: it clears KeepGoing, which a running loop would have to poll, and
 * each showing sets the flag again.
 */
#include "ports/guage1_dlg.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// CustomizeWindowHint switches off the default title bar controls, so only the title asked for
// remains.
TGuage1Dlg::TGuage1Dlg(QWidget* parent)
    : FixedDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {  // no close box
    setObjectName(QStringLiteral("Guage1Dlg"));
    setWindowTitle(tr("変換実行中"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setMinimumWidth(280);
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ProgressBar1 = new QProgressBar(Panel2);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    auto* panelLayout = new QVBoxLayout(Panel2);
    panelLayout->addWidget(ProgressBar1);
    Button1 = new QPushButton(QStringLiteral("&Cancel"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Panel2);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TGuage1Dlg::showEvent(QShowEvent* event) {
    // Without this, a Cancel from an earlier showing would still count in the next one.
    KeepGoing = true;
    FixedDialog::showEvent(event);
}
