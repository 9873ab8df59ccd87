// The serial-port seam on the Win32 serial API (Windows only).
//
// Reads are overlapped ReadFile calls in the two timeout forms that every serial driver honours (and Wine
// on a pseudo-terminal as well): "return at once with what is queued" for ReadAvailable, and a one-byte read
// bounded by a total timeout for WaitForArrival. Arrival events (WaitCommEvent) are not used: Wine does not
// report EV_RXCHAR on a pseudo-terminal. Waits that only run the event loop (the bit-rate matching's pauses)
// still hear of arrivals: a precise timer looks at the driver's queue while the port is open.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTimer>

#include "writer/port/serial_port.h"

class Win32SerialPort final : public SerialPort {
  public:
    Win32SerialPort();
    ~Win32SerialPort() override;
    Win32SerialPort(const Win32SerialPort&) = delete;
    Win32SerialPort& operator=(const Win32SerialPort&) = delete;

    void SetDevice(const QString& device) override { device_ = device; }
    void SetBaudRate(int32_t bitsPerSecond) override;
    int32_t BaudRate() const override { return baudRate_; }
    void SetParity(Parity parity) override;
    void SetFlowControl(FlowControl flow) override;
    bool Open(QString* error) override;
    QString OpenNote() const override { return openNote_; }
    void Close() override;
    bool IsOpen() const override { return handle_ != nullptr; }
    bool OpensDevice() const override { return true; }
    int64_t Write(const uint8_t* data, size_t count) override;
    QByteArray ReadAvailable() override;
    void WaitForArrival(int maxMs) override;

    // "COM9" → "\\.\COM9": the form that opens every port, COM10 and above included.
    static QString DevicePathFor(const QString& device);

  private:
    enum class ReadMode { None, AtOnce, Bounded };

    bool ApplyLineSettings(QString* error);
    bool SetReadMode(ReadMode mode, int boundedMs);
    // One overlapped read of up to `count` bytes in the current read mode; -1 on a failure of the port.
    int64_t OverlappedRead(char* into, size_t count, int waitMs);
    // Queued bytes in the driver; -1 when the port failed.
    int64_t QueuedBytes();
    void Fail(const QString& what);
    void PollArrival();

    QString device_;
    int32_t baudRate_ = 19200;
    Parity parity_ = Parity::None;
    FlowControl flow_ = FlowControl::None;
    void* handle_ = nullptr;     // HANDLE of the open port
    void* readEvent_ = nullptr;  // manual-reset events of the overlapped reads and writes
    void* writeEvent_ = nullptr;
    ReadMode readMode_ = ReadMode::None;
    int boundedMs_ = -1;
    QByteArray pending_;  // read by a wait, not yet handed out
    QTimer arrivalPoll_;
    QString openNote_;
};
