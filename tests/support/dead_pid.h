// A PID that no process has any more: a child that has ended and been reaped. Lock files naming it are
// left behind by a killed holder.
#pragma once

#include <QProcess>

inline qint64 DeadPid() {
    QProcess child;
    child.start(QStringLiteral("true"), {});
    const qint64 pid = child.processId();
    child.waitForFinished(5000);
    return pid;
}
