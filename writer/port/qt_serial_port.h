// The serial-port seam on a QSerialPort.
#pragma once

#include <QObject>
#include <QSerialPort>

#include "writer/port/serial_port.h"

// Adapts QSerialPort's signals to the callbacks of SerialPort: readyRead calls onArrival, and
// errors pass through HandleError to onError. A read, write or resource error closes the port
// before onError runs, so the callback finds it closed. Failures during Open come back through its
// result instead.
class QtSerialPort final : public QObject, public SerialPort {
    Q_OBJECT
  public:
    explicit QtSerialPort(QObject* parent = nullptr);
    ~QtSerialPort() override;

    void SetDevice(const QString& device) override;
    void SetBaudRate(int32_t bitsPerSecond) override;
    int32_t BaudRate() const override { return baudRate_; }
    void SetParity(Parity parity) override;
    void SetFlowControl(FlowControl flow) override;
    bool Open(QString* error) override;
    QString OpenNote() const override { return openNote_; }
    void Close() override;
    bool IsOpen() const override { return port_.isOpen(); }
    bool OpensDevice() const override { return true; }
    int64_t Write(const uint8_t* data, size_t count) override;
    QByteArray ReadAvailable() override;
    void WaitForArrival(int maxMs) override;

  private:
    void HandleError(QSerialPort::SerialPortError error);

    QSerialPort port_;
    int32_t baudRate_ = 19200;
    bool opening_ = false;  // errors of optional settings while opening are not line errors
    // Why low latency was refused, if it was; that does not fail the open.
    QString openNote_;
};
