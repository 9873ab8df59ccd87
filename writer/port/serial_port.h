// The serial-port seam: exactly what the serial link needs of a port.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

class SerialPort {
  public:
    enum class Parity { None, Odd, Even, Mark, Space };
    enum class FlowControl { None, Hardware, Software };

    virtual ~SerialPort() = default;

    // The device to open (a path on POSIX, "COMn" on Windows).
    virtual void SetDevice(const QString& device) = 0;
    // Any speed in bit/s; non-standard speeds are set as custom speeds.
    virtual void SetBaudRate(int32_t bitsPerSecond) = 0;
    virtual int32_t BaudRate() const = 0;
    virtual void SetParity(Parity parity) = 0;
    virtual void SetFlowControl(FlowControl flow) = 0;

    // Opens 8 data bits, 1 stop bit, no software handshake, and raises RTS and DTR. A port without modem
    // lines (a pseudo-terminal) still opens. On failure returns false and sets *error.
    virtual bool Open(QString* error) = 0;
    // After a successful Open: what the port could not be set up for without failing the open (a debug
    // line), e.g. a driver that refused low latency. Empty: nothing to say.
    virtual QString OpenNote() const = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Whether Open reaches the device the path names. The device lock then holds the device node as
    // well; a stand-in that opens nothing (a scripted port) must not hold the system's devices.
    virtual bool OpensDevice() const = 0;

    // Writes the block (or queues it for writing); returns the number of bytes accepted, -1 on error.
    virtual int64_t Write(const uint8_t* data, size_t count) = 0;
    // Every byte that has arrived and was not read yet.
    virtual QByteArray ReadAvailable() = 0;

    // Sleeps at most maxMs, returning as soon as bytes arrive; this port's own notifications (arrival,
    // errors) are delivered during the sleep, other events at the caller's next pass through the event loop.
    virtual void WaitForArrival(int maxMs) = 0;

    // Called on the owner's thread when bytes have arrived.
    std::function<void()> onArrival;
    // Called with a printable description of a line error. A read, write or resource error closes the
    // port before this is called: a lost device would otherwise flood the event loop.
    std::function<void(const QString&)> onError;
};
