/*
 * Builds a dialog with a check box, a read-only block of advice and an accept/cancel row. The
 * constructor does all the work and handles no click itself: the caller sets CBReWrite before
 * running the dialog and reads it back only after acceptance, so cancelling leaves the caller's
 * setting as it was.
 */
#include "ports/conf_err_dlg.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/dialog_buttons.h"

TConfErrDlg::TConfErrDlg(QWidget* parent) : FixedDialog(parent) {
    setObjectName(QStringLiteral("ConfErrDlg"));
    setWindowTitle(tr("書き込みエラー時の設定"));

    CBReWrite = new QCheckBox(tr("再書き込みを行う"), this);
    CBReWrite->setObjectName(QStringLiteral("CBReWrite"));
    CBReWrite->setStyleSheet(QStringLiteral("color: blue;"));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // palette() hands out a copy, so the new background reaches the widget only through
    // setPalette() below. It makes the read-only text look like part of the dialog, not an input
    // field.
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));  // button face
    Memo1->setPalette(palette);
    Memo1->setPlainText(QStringList{
        tr("書き込みに失敗した場合"),
        tr("　・上のチェックボックスにチェックをいれる"),
        tr("　・R/Wの電源を入れ直す"),
        tr("　・再度書き込みを行う"),
        QString(),
        tr("ベリファイに失敗した場合"),
        tr("　・上のチェックボックスにチェックをいれない"),
        tr("　・R/Wの電源を入れ直す"),
        tr("　・再度書き込みを行う"),
    }
                            .join(QLatin1Char('\n')));
    Memo1->setMinimumSize(360, 170);

    const DialogButtons buttons = MakeDialogButtons(this, tr("設定"));
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CBReWrite);
    layout->addWidget(Memo1);
    layout->addLayout(buttons.row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
