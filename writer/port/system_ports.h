// The system's serial ports as "COMn" texts: one function per OS, and the rule that merges the POSIX
// sources.
#pragma once

#include <QStringList>

// Windows: the value data under the registry key of serial ports (HARDWARE\DEVICEMAP\SERIALCOMM), each
// once, in natural order. Elsewhere: the COMn links of $VK6_COM_DIR and the system's serial devices under the
// fixed COM mapping.
QStringList SystemPortTexts();

// The links named COMn and the device paths that map to a COM number no link names (a link wins), in
// natural order.
QStringList MergePortTexts(const QStringList& linkNames, const QStringList& devicePaths);

// Port texts by their number where they have one (COM2 before COM10), as text otherwise.
void SortNaturally(QStringList* texts);
