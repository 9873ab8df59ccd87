// The system's serial ports as "COMn" texts: one function per OS, and the rule that merges the POSIX
// sources.
#pragma once

#include <QStringList>

// Windows: the value data under the registry key of serial ports, in registry order. Elsewhere: the
// COMn links of $VK6_COM_DIR, then the system's serial devices under the fixed COM mapping.
QStringList SystemPortTexts();

// Links named COMn first (as given), then each device path that maps to a COM number not named yet.
QStringList MergePortTexts(const QStringList& linkNames, const QStringList& devicePaths);
