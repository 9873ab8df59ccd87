/*
 * Wraps a serial port, passes its two notifications on and adds the bytes written and read to
 * atomic totals.
 */
#include "cli/counting_serial_port.h"

CountingSerialPort::CountingSerialPort(std::unique_ptr<SerialPort> inner) : inner_(std::move(inner)) {
    // The controller hooks this port; the real one's notifications pass through.
    inner_->onArrival = [this] {
        if (onArrival) onArrival();
    };
    inner_->onError = [this](const QString& text) {
        if (onError) onError(text);
    };
}

// The hooks capture this, so they are removed before this object goes.
CountingSerialPort::~CountingSerialPort() {
    inner_->onArrival = nullptr;
    inner_->onError = nullptr;
}

int64_t CountingSerialPort::Write(const uint8_t* data, size_t count) {
    const int64_t written = inner_->Write(data, count);
    // Zero or negative results count nothing; -1 cast to uint64_t would be 2^64 - 1.
    if (written > 0) *sent_ += static_cast<uint64_t>(written);
    return written;
}

QByteArray CountingSerialPort::ReadAvailable() {
    QByteArray bytes = inner_->ReadAvailable();
    *received_ += static_cast<uint64_t>(bytes.size());
    return bytes;
}
