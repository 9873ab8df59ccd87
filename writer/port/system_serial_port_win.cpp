// QSerialPort's reads wait for WaitCommEvent(EV_RXCHAR), which not every driver (nor Wine on a
// pseudo-terminal) reports: the tool's own port reads in the forms every driver honours.
#include "writer/port/system_serial_port.h"
#include "writer/port/win32_serial_port.h"

std::unique_ptr<SerialPort> MakeSystemSerialPort() {
    return std::make_unique<Win32SerialPort>();
}
