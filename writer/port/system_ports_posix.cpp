// Serial ports on POSIX systems.
#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include "writer/port/port_names.h"
#include "writer/port/system_ports.h"

QStringList SystemPortTexts() {
    QStringList links;
    const QString comDir = qEnvironmentVariable(kComDirVar);
    if (!comDir.isEmpty()) {
        const QDir dir(comDir);
        for (const QString& name :
             dir.entryList(QStringList{QStringLiteral("COM*")}, QDir::System | QDir::Files, QDir::Name)) {
            // A link whose pty has gone is no port.
            if (QFileInfo::exists(dir.filePath(name))) links.append(name);
        }
    }
    // QSerialPortInfo leaves out the ttyS placeholders that have no UART behind them.
    QStringList devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        devices.append(info.systemLocation());
    return MergePortTexts(links, devices);
}
