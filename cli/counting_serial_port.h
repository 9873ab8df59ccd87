// A serial port that counts the bytes that pass, around the real one: the report's bytes sent and the bar's
// throughput come from the wire itself.
#pragma once

#include <atomic>
#include <memory>

#include "writer/port/serial_port.h"

class CountingSerialPort final : public SerialPort {
  public:
    explicit CountingSerialPort(std::unique_ptr<SerialPort> inner);
    ~CountingSerialPort() override;

    void SetDevice(const QString& device) override { inner_->SetDevice(device); }
    void SetBaudRate(int32_t bitsPerSecond) override { inner_->SetBaudRate(bitsPerSecond); }
    int32_t BaudRate() const override { return inner_->BaudRate(); }
    void SetParity(Parity parity) override { inner_->SetParity(parity); }
    void SetFlowControl(FlowControl flow) override { inner_->SetFlowControl(flow); }
    bool Open(QString* error) override { return inner_->Open(error); }
    QString OpenNote() const override { return inner_->OpenNote(); }
    void Close() override { inner_->Close(); }
    bool IsOpen() const override { return inner_->IsOpen(); }
    bool OpensDevice() const override { return inner_->OpensDevice(); }
    int64_t Write(const uint8_t* data, size_t count) override;
    QByteArray ReadAvailable() override;
    void WaitForArrival(int maxMs) override { inner_->WaitForArrival(maxMs); }

    // Readable from any thread while the port is in use.
    std::shared_ptr<const std::atomic<uint64_t>> Sent() const { return sent_; }
    std::shared_ptr<const std::atomic<uint64_t>> Received() const { return received_; }

  private:
    std::unique_ptr<SerialPort> inner_;
    std::shared_ptr<std::atomic<uint64_t>> sent_ = std::make_shared<std::atomic<uint64_t>>(0);
    std::shared_ptr<std::atomic<uint64_t>> received_ = std::make_shared<std::atomic<uint64_t>>(0);
};
