// Why a port may not open on POSIX systems: the device belongs to a group the user is not in.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cerrno>

#include "writer/port/port_access_hint.h"

PortAccess CheckPortAccess(const QString& device) {
    const QByteArray path = QFile::encodeName(device);
    if (path.isEmpty() || ::access(path.constData(), R_OK | W_OK) == 0 || errno != EACCES) return {};
    PortAccess access{false, {}};
    struct stat info {};
    if (::stat(path.constData(), &info) == 0) {
        const struct group* entry = ::getgrgid(info.st_gid);
        access.group = entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(info.st_gid);
    }
    return access;
}

QString PortAccessHint(const QString& device) {
    const PortAccess access = CheckPortAccess(device);
    if (access.allowed) return {};
    const QString& group = access.group;
    // The blank line and the indent set the hint off from the message it follows.
    const QString indent = QStringLiteral("\n\n  ");
    if (group.isEmpty())
        return indent + QCoreApplication::translate("PortAccessHint", "このポートを使う権限がありません。");
    return indent + QCoreApplication::translate(
                        "PortAccessHint",
                        "このポートを使う権限がありません。通常はデバイスの所有グループ「%1」への"
                        "所属が必要です（例: sudo usermod -aG %1 $USER の後、ログインし直す）。")
                        .arg(group);
}
