// Rules of the startup connection that the dialogs share with the scan.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The scan's log lines that carry a port number: "Check PORT:3" before a port is probed, "PORT   : 3"
// when the R/W was found there.
inline constexpr const char* kCheckPortPrefix = "Check PORT:";
inline constexpr const char* kFoundPortPrefix = "PORT   : ";

// Sorts port texts as the port list box does (as text, so COM10 comes before COM2).
void SortAsListBox(QStringList* texts);
// The first entry containing "COM" + the number (COM1 also matches COM10), else the first; -1 when empty.
int PreselectedPort(const QStringList& ports, int portNumber);
// The hidden speed group: item for a speed (anything unlisted shows 19200) and speed for an item.
int SpeedItemFor(int32_t speed);
int32_t SpeedForItem(int item);
