// Appending a record line to a file that several processes share (the audit trail), so that the file
// only ever holds whole lines: the line goes out in one write under an exclusive lock that every writer
// of such a file takes, and a write the file system took only part of is cut back off.
#pragma once

#include <QByteArray>
#include <QString>

// Empty when `path` can be opened for appending (a missing file is created, as the first line would
// create it); else why not ("Is a directory", "the folder /x does not exist", ...). What only a write can
// tell (a full disk, /dev/full) is not known here.
QString AppendTargetProblem(const QString& path);

// Appends `line` whole or not at all; empty on success, else why not. After a short write the file is
// cut back to its length before the line (a regular file; a device keeps what it took).
QString AppendWholeLine(const QString& path, const QByteArray& line);
