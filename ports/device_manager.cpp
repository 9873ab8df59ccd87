/*
 * Gathers serial ports from two sources, the links in the directory that the kComDirVar
 * environment variable names and the system's own device list, and shows them in a table.
 * SerialDeviceRows puts the link rows first and then lets MarkHiddenComNames rewrite the COM texts
 * where both sources claim one name. The dialog takes the finished rows once, in its constructor,
 * so a device plugged in later shows up only in a newly opened list. OpenDeviceManager creates
 * that dialog except on Windows, where it starts the system's tool instead.
 */
#include "ports/device_manager.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "writer/port/port_names.h"
#include "writer/port/serial_devices.h"

#ifdef _WIN32
#include <windows.h>
// after windows.h
#include <shellapi.h>
#endif

std::vector<SerialDeviceRow> SerialDeviceRows() {
    std::vector<SerialDeviceRow> rows;
    const QString comDir = qEnvironmentVariable(kComDirVar);
    if (!comDir.isEmpty()) {
        const QDir dir(comDir);
        // A link to a device node is not a regular file, so QDir::System is needed to list it.
        // That flag also lets dangling links through; the exists() test below follows the link and
        // drops them.
        for (const QString& name :
             dir.entryList(QStringList{QStringLiteral("COM*")}, QDir::System | QDir::Files, QDir::Name)) {
            const QFileInfo link(dir.filePath(name));
            if (!link.exists()) continue;
            SerialDeviceRow row;
            row.path = link.isSymLink() ? link.symLinkTarget() : link.filePath();
            row.comName = name;
            row.linkPath = link.filePath();
            row.description = SerialDeviceListDlg::tr("%1 のリンク").arg(QString::fromLatin1(kComDirVar));
            rows.push_back(row);
        }
    }
    for (const SerialDeviceInfo& info : SystemSerialDevices()) {
        SerialDeviceRow row;
        row.path = info.systemLocation;
        // A device without a COM number keeps an empty comName, and MarkHiddenComNames passes over
        // such rows.
        if (const auto number = ComNumberForDevice(row.path)) row.comName = ComPortName(*number);
        row.description = info.description;
        row.manufacturer = info.manufacturer;
        row.serialNumber = info.serialNumber;
        row.usbIds = UsbIdsText(info);
        rows.push_back(row);
    }
    // Must come after both loops, because it compares link rows with system rows.
    MarkHiddenComNames(&rows);
    return rows;
}

// Looks for the first link row with the same name for each system row that has one. With a link
// /ports/COM5 and a system device /dev/ttyS4 that both carry COM5, the link row becomes "COM5
// (/ports/COM5)" and the system row "COM5 (/dev/ttyS4、リンクが優先)". Rows without a counterpart keep
// their plain names.
void MarkHiddenComNames(std::vector<SerialDeviceRow>* rows) {
    for (SerialDeviceRow& system : *rows) {
        if (!system.linkPath.isEmpty() || system.comName.isEmpty()) continue;
        for (SerialDeviceRow& link : *rows) {
            if (link.linkPath.isEmpty() || link.comName != system.comName) continue;
            // The two-argument arg() replaces both markers in one pass, so a path that itself
            // contains "%2" is not expanded again.
            link.comName = QStringLiteral("%1 (%2)").arg(link.comName, link.linkPath);
            system.comName =
                SerialDeviceListDlg::tr("%1 (%2、リンクが優先)").arg(system.comName, system.path);
            break;
        }
    }
}

SerialDeviceListDlg::SerialDeviceListDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SerialDeviceListDlg"));
    setWindowTitle(tr("シリアルポート"));
    const QStringList headers{tr("デバイス"), QStringLiteral("COM"), tr("説明"),
                              tr("製造元"),   tr("シリアル番号"),    QStringLiteral("USB VID:PID")};
    const auto rows = SerialDeviceRows();
    Table = new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(headers.size()), this);
    Table->setObjectName(QStringLiteral("Table"));
    Table->setHorizontalHeaderLabels(headers);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->verticalHeader()->hide();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto& row = rows[static_cast<size_t>(r)];
        const QStringList cells{row.path,         row.comName,      row.description,
                                row.manufacturer, row.serialNumber, row.usbIds};
        for (int c = 0; c < cells.size(); ++c) Table->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // The cells must be filled before this, and the width sum below must come after it, since
    // header length() adds up the column widths set here.
    Table->resizeColumnsToContents();
    Table->horizontalHeader()->setStretchLastSection(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so its click arrives as rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Table);
    layout->addWidget(buttons);
    // Wide enough for every column as its texts need (the headers and paths are longer in some languages),
    // within the screen; a scroll bar only where the screen is too narrow.
    const QMargins margins = layout->contentsMargins();
    int width = Table->horizontalHeader()->length() + 2 * Table->frameWidth() +
                Table->verticalScrollBar()->sizeHint().width() + margins.left() + margins.right();
    if (const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width());
    resize(std::max(width, 720), 260);
}

void OpenDeviceManager(QWidget* owner) {
#ifdef _WIN32
    ShellExecuteW(owner ? reinterpret_cast<HWND>(owner->winId()) : nullptr, L"open", L"devmgmt.msc", L"", L"",
                  SW_SHOWNORMAL);
#else
    auto* list = new SerialDeviceListDlg(owner);
    // show() returns at once and the list outlives this function, so closing the window has to
    // free it.
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->show();
#endif
}
