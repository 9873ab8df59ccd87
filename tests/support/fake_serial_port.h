// A serial port whose peer is a script: bytes arrive at given manual-clock times, writes are recorded.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "tests/support/manual_clock.h"
#include "writer/port/serial_port.h"

class FakeSerialPort final : public SerialPort {
  public:
    explicit FakeSerialPort(ManualClock& clock) : clock_(clock) {}

    // Bytes that arrive once the clock reaches the given tick.
    void ArriveAt(uint32_t tick, QByteArray bytes) {
        auto at = std::find_if(arrivals_.begin(), arrivals_.end(),
                               [tick](const Arrival& a) { return static_cast<int32_t>(a.tick - tick) > 0; });
        arrivals_.insert(at, {tick, std::move(bytes)});
    }
    void ArriveAfter(uint32_t delayMs, QByteArray bytes) {
        ArriveAt(clock_.TickMs() + delayMs, std::move(bytes));
    }
    // A scripted peer: called with every block written, may schedule replies.
    std::function<void(const std::vector<uint8_t>& block)> onWrite;
    // Called after every successful Open (a peer that restarts with the line, say).
    std::function<void()> onOpen;

    void SetDevice(const QString& device) override { device_ = device; }
    void SetBaudRate(int32_t bps) override { baud_ = bps; }
    int32_t BaudRate() const override { return baud_; }
    void SetParity(Parity parity) override { parity_ = parity; }
    void SetFlowControl(FlowControl flow) override { flow_ = flow; }
    QString OpenNote() const override { return openNote; }
    bool Open(QString* error) override {
        opens.push_back({device_, baud_});
        if (failOpen || busyDevices.contains(device_)) {
            if (error) *error = QStringLiteral("No such file or directory");
            return false;
        }
        open_ = true;
        ++openCount;
        if (onOpen) onOpen();
        return true;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    // The script stands in for the device: the system's devices behind its port texts stay untouched.
    bool OpensDevice() const override { return false; }
    int64_t Write(const uint8_t* data, size_t count) override {
        written.insert(written.end(), data, data + count);
        writes.emplace_back(data, data + count);
        if (onWrite) {
            auto peer = onWrite;  // the peer may replace itself while it runs
            peer(writes.back());
        }
        if (responder) {
            QByteArray reply = responder(std::vector<uint8_t>(data, data + count));
            if (!reply.isEmpty()) ArriveAt(clock_.TickMs() + replyDelayMs, std::move(reply));
        }
        return static_cast<int64_t>(count);
    }
    QByteArray ReadAvailable() override { return std::exchange(pending_, {}); }

    // Advances the clock to the next arrival within maxMs (delivering it), else by maxMs.
    void WaitForArrival(int maxMs) override {
        const uint32_t deadline = clock_.TickMs() + static_cast<uint32_t>(maxMs);
        if (!arrivals_.empty() && static_cast<int32_t>(arrivals_.front().tick - deadline) <= 0) {
            if (static_cast<int32_t>(arrivals_.front().tick - clock_.TickMs()) > 0)
                clock_.Set(arrivals_.front().tick);
            pending_ += arrivals_.front().bytes;
            arrivals_.pop_front();
            if (onArrival) onArrival();
            return;
        }
        clock_.Set(deadline);
    }

    // Delivers every arrival that is due by now (event processing outside a wait).
    void DeliverDue() {
        bool any = false;
        while (!arrivals_.empty() && static_cast<int32_t>(arrivals_.front().tick - clock_.TickMs()) <= 0) {
            pending_ += arrivals_.front().bytes;
            arrivals_.pop_front();
            any = true;
        }
        if (any && onArrival) onArrival();
    }

    void RaiseError(const QString& text, bool fatal) {
        if (fatal) open_ = false;
        if (onError) onError(text);
    }

    // A scripted peer: called with every block written while open; what it returns arrives
    // replyDelayMs later.
    std::function<QByteArray(const std::vector<uint8_t>& block)> responder;
    uint32_t replyDelayMs = 5;
    struct OpenAttempt {
        QString device;
        int32_t baud;
        bool operator==(const OpenAttempt&) const = default;
    };
    std::vector<OpenAttempt> opens;  // every Open, also the failed ones
    QStringList busyDevices;         // devices that fail to open (in use elsewhere)

    bool failOpen = false;

    QString openNote;  // what Open() could not set up (a debug line)
    int openCount = 0;
    std::vector<uint8_t> written;
    std::vector<std::vector<uint8_t>> writes;  // block by block
    QString device_;
    Parity parity_ = Parity::None;
    FlowControl flow_ = FlowControl::None;

  private:
    struct Arrival {
        uint32_t tick;
        QByteArray bytes;
    };
    ManualClock& clock_;
    std::deque<Arrival> arrivals_;
    QByteArray pending_;
    int32_t baud_ = 0;
    bool open_ = false;
};
