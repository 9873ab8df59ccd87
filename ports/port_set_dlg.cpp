/*
 * Lets the user pick a COM port and switches the controller to it. RunPortSetDialog creates the
 * dialog, has Bind list the ports, and only after acceptance hands the chosen text to
 * ApplyChosenPort, which touches no widget. Bind has to run before the dialog is shown, since the
 * constructor leaves the combo box empty.
 */
#include "ports/port_set_dlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ports/device_manager.h"
#include "widgets/dialog_buttons.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/port/port_names.h"
#include "writer/reader/reader_scan.h"

TPortSetDlg::TPortSetDlg(QWidget* parent) : FixedDialog(parent) {
    setObjectName(QStringLiteral("PortSetDlg"));
    setWindowTitle(tr("COMポートの設定"));
    ComComboBox1 = new QComboBox(this);
    ComComboBox1->setObjectName(QStringLiteral("ComComboBox1"));
    ComComboBox1->setMinimumWidth(120);
    BTCheckPort = new QPushButton(tr("ポートの確認..."), this);
    BTCheckPort->setObjectName(QStringLiteral("BTCheckPort"));
    // Enter after the port check means "設定", not the check again.
    BTCheckPort->setAutoDefault(false);
    const DialogButtons buttons = MakeDialogButtons(this, tr("設定"));
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    connect(BTCheckPort, &QPushButton::clicked, this, [this] { BTCheckPortClick(); });
    auto* top = new QHBoxLayout;
    top->addWidget(ComComboBox1);
    top->addWidget(BTCheckPort);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons.row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TPortSetDlg::Bind(const TFlashWrRXCont& rw) {
    QStringList ports;
    rw.ListComPorts(&ports);
    SortAsListBox(&ports);
    ComComboBox1->clear();
    ComComboBox1->addItems(ports);
    // indexOf() gives -1 for a port that is not listed, which clears the selection. If the user
    // then accepts without choosing, currentText() is empty and ApplyChosenPort returns without
    // opening or logging anything.
    ComComboBox1->setCurrentIndex(static_cast<int>(ports.indexOf(rw.PortName())));
}

void TPortSetDlg::BTCheckPortClick() {
    OpenDeviceManager(this);
}

void ApplyChosenPort(TFlashWrRXCont& rw, WriterSettings& settings, const QString& chosen,
                     const MainLogFn& mainLog) {
    if (chosen.isEmpty() || chosen == rw.PortName()) return;  // nothing listed, or nothing changed
    const auto number = ScanPortNumber(chosen);
    // Text that yields no port number counts as a failed open: opened stays 0, the settings keep
    // their old port and NG is logged. A non-zero opened therefore also means that number holds a
    // value.
    const int opened = number ? rw.OpenPort(*number) : 0;
    if (opened) {
        // The new number goes into the block before CopyBlock, so that the controller's copy
        // carries it too.
        settings.block.portNumber = *number;
        rw.CopyBlock(settings.block);
    }
    mainLog(QStringLiteral("Open ") + rw.PortName() +
                (opened ? QStringLiteral(" : OK") : QStringLiteral(" : NG")),
            false);
}

void RunPortSetDialog(QWidget* owner, TFlashWrRXCont& rw, WriterSettings& settings, const MainLogFn& mainLog,
                      const ModalRunner& runner) {
    TPortSetDlg dialog(owner);
    dialog.Bind(rw);
    if (RunModal(runner, dialog) != QDialog::Accepted) return;
    ApplyChosenPort(rw, settings, dialog.ComComboBox1->currentText(), mainLog);
}
