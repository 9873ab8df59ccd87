// Why a port may not open on Windows. Ports are not kept from users by groups: a COM port opens for any
// user, but for one opener at a time, and a refused second open says only "Access is denied". A run of this
// tool meets the device lock first and is named; the hint speaks for any other program that has the port.
#include <windows.h>

#include <QCoreApplication>

#include "writer/port/port_access_hint.h"

namespace {

// Whether the system knows the port (a COM name it has a device for, or a path to a device object).
bool KnownPort(const QString& device) {
    QString name = device;
    if (name.startsWith(QLatin1String("\\\\.\\"))) name = name.mid(4);
    if (name.isEmpty()) return false;
    if (name.contains(QLatin1Char('\\'))) return true;
    wchar_t target[512];
    return QueryDosDeviceW(name.toStdWString().c_str(), target, 512) != 0 ||
           GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

}  // namespace

QString PortAccessHint(const QString& device) {
    if (!KnownPort(device)) return {};
    // The blank line and the indent set the hint off from the message it follows.
    return QStringLiteral("\n\n  ") +
           QCoreApplication::translate(
               "PortAccessHint",
               "COM ポートを開けるのは同時に 1 つのプログラムだけです。"
               "「アクセスが拒否されました」のときは、他のプログラム (通信ソフトなど) が"
               "このポートを開いています。");
}

PortAccess CheckPortAccess(const QString&) {
    // Whether another program has the port can only be learnt by opening it, which may already move its
    // lines; and there is no group to join.
    return {};
}
