// Port texts are "COM" + number on every platform; this maps them to the devices behind them.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "writer/detail_text.h"

inline constexpr const char* kComDirVar = "VK6_COM_DIR";

QString ComPortName(int number);
// The number after the first three characters; std::nullopt when the rest is not a decimal integer.
std::optional<int> ComPortNumber(const QString& portText);
// The port number of a port text ("0" is taken as "COM1"); std::nullopt unless it is 1 to 255.
std::optional<uint8_t> ScanPortNumber(const QString& portText);

// The device behind COMn: a link COMn in $VK6_COM_DIR wins; else /dev/ttyS(n-1) for 1-32,
// /dev/ttyUSB(n-33) for 33-64, /dev/ttyACM(n-65) for 65-96; else a link COMn whose device is gone (its
// open fails naming it). Empty when nothing stands for COMn. On Windows the name itself.
QString ComPortDevice(int number);
// The device of COMn's own, links aside: /dev/ttyS(n-1) for 1-32 and so on; empty for other numbers.
// On Windows the name itself.
QString FixedComDevice(int number);
// Why no device stands behind COMn (ComPortDevice gave none): the link it looked for, or that the number
// has no device of its own and no directory of links is set.
DetailText MissingPortReason(int number);
// The COM number a device path stands for under the fixed mapping, if any.
std::optional<int> ComNumberForDevice(const QString& devicePath);
