#include "writer/port/qt_serial_port.h"
#include "writer/port/system_serial_port.h"

std::unique_ptr<SerialPort> MakeSystemSerialPort() {
    return std::make_unique<QtSerialPort>();
}
