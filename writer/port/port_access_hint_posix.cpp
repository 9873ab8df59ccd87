// Why a port may not open on POSIX systems: the device's mode keeps the user out; membership of its group
// lets them in only when the group may read and write it.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <vector>

#include "writer/port/port_access_advice.h"
#include "writer/port/port_access_hint.h"

namespace {

// The groups this process acts with: its own and the supplementary ones.
std::vector<uint32_t> ProcessGroups() {
    std::vector<uint32_t> groups{static_cast<uint32_t>(::getgid()), static_cast<uint32_t>(::getegid())};
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return groups;
    std::vector<gid_t> more(static_cast<size_t>(count));
    const int got = ::getgroups(count, more.data());
    for (int i = 0; i < got; ++i) groups.push_back(static_cast<uint32_t>(more[static_cast<size_t>(i)]));
    return groups;
}

}  // namespace

PortAccess CheckPortAccess(const QString& device) {
    const QByteArray path = QFile::encodeName(device);
    if (path.isEmpty() || ::access(path.constData(), R_OK | W_OK) == 0 || errno != EACCES) return {};
    PortAccess access{false, {}, {}};
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) return access;
    const struct passwd* user = ::getpwuid(info.st_uid);
    const struct group* entry = ::getgrgid(info.st_gid);
    const DeviceOwnership ownership{
        static_cast<uint32_t>(info.st_mode), static_cast<uint32_t>(info.st_gid),
        user ? QString::fromLocal8Bit(user->pw_name) : QString::number(info.st_uid),
        entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(info.st_gid)};
    const PortAccessAdvice advice = AdviseOnDeniedDevice(ownership, ProcessGroups());
    access.group = advice.group;
    access.permissions = advice.permissions;
    return access;
}

QString PortAccessHint(const QString& device) {
    const PortAccess access = CheckPortAccess(device);
    if (access.allowed) return {};
    // The blank line and the indent set the hint off from the message it follows.
    const QString indent = QStringLiteral("\n\n  ");
    if (!access.group.isEmpty())
        return indent + QCoreApplication::translate(
                            "PortAccessHint",
                            "このポートを使う権限がありません。通常はデバイスの所有グループ「%1」への"
                            "所属が必要です（例: sudo usermod -aG %1 $USER の後、ログインし直す）。")
                            .arg(access.group);
    if (!access.permissions.isEmpty())
        return indent + QCoreApplication::translate(
                            "PortAccessHint",
                            "このポートを使う権限がありません（%1）。グループへの所属では使えるように"
                            "なりません。管理者に相談してください。")
                            .arg(access.permissions);
    return indent + QCoreApplication::translate("PortAccessHint", "このポートを使う権限がありません。");
}
