// "ポートの確認...": the system's view of its serial ports.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QString>
#include <vector>

class QTableWidget;

// Windows: starts the Device Manager. Elsewhere: shows the serial-device list (not modal). The result is
// not looked at; a failure shows nothing.
void OpenDeviceManager(QWidget* owner);

// One row of the serial-device list.
struct SerialDeviceRow {
    QString path;
    QString comName;
    QString description;
    QString manufacturer;
    QString serialNumber;
    QString usbIds;    // "vvvv:pppp", empty when the device is not on USB
    QString linkPath;  // the link in $VK6_COM_DIR this row comes from; empty for a system device
};
// Where a link and a system device carry the same COM name, the link is the one the tool opens: both rows
// name their device, and the system device's row says that the link comes first.
void MarkHiddenComNames(std::vector<SerialDeviceRow>* rows);
// The links of $VK6_COM_DIR (with the device behind them), then the system's serial devices.
std::vector<SerialDeviceRow> SerialDeviceRows();

class SerialDeviceListDlg final : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(SerialDeviceListDlg)

  public:
    explicit SerialDeviceListDlg(QWidget* parent = nullptr);
    QTableWidget* Table;
};
