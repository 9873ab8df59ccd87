// The serial port of the system the tool runs on: QSerialPort on POSIX, the Win32 serial API on Windows.
#pragma once

#include <memory>

#include "writer/port/serial_port.h"

std::unique_ptr<SerialPort> MakeSystemSerialPort();
