// The byte layer under both protocols: the port and its device lock, the receive ring, the timed waits,
// and why the last exchange failed.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "writer/boot/boot_command_table.h"
#include "writer/clock.h"
#include "writer/detail_text.h"
#include "writer/hex_dump.h"
#include "writer/host.h"
#include "writer/link_failure.h"
#include "writer/port/device_lock.h"
#include "writer/port/receive_ring.h"
#include "writer/port/serial_port.h"
#include "writer/writer_log.h"
#include "writer/writer_settings.h"

class SerialLink {
    // The port texts and boxes keep the controller's translation context.
    Q_DECLARE_TR_FUNCTIONS(TFlashWrRXCont)

  public:
    SerialLink(std::unique_ptr<SerialPort> port, Clock& clock, Host& host, const WriterLog& log);
    ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    SerialPort& Port() { return *port_; }
    const SerialPort& Port() const { return *port_; }
    // Device, speed, parity and flow control of the block; the port is not opened.
    void ApplySettings(const SerialTargetBlock& block);

    // Opens the device behind COMn. Its real device is locked first and stays locked across closes and
    // reopens until another device is opened or the link goes: a device another user holds (another
    // process, or another name in this one) is not opened, and the message says who holds it; nor is one
    // whose lock cannot be taken (the message says why), nor a COMn with no device behind it.
    [[nodiscard]] bool OpenPort(uint8_t portNumber);
    // Line speed, open, and whatever arrived meanwhile dropped: how every exchange starts.
    bool OpenPortAt(uint8_t portNumber, int32_t speed);
    void ClosePort();
    // Closes the port and gives its device's lock back.
    void ReleasePort();
    // The last OpenPort was refused by the device lock, whatever the speed: the device is held by another
    // user (DeviceInUse, its message says who) or the lock cannot be taken (its message says why).
    bool LockRefused() const { return lockRefused_; }
    bool DeviceInUse() const { return deviceInUse_; }
    bool PortIsOpen() const { return port_->IsOpen(); }
    int PortNumber() const { return portNumber_; }
    // "COM" + the number of the port last set up or opened.
    QString PortName() const;

    // While held, a port that will not open is not boxed at once: its message is kept (each text once)
    // for the box the caller shows at the end, and with logEach said in the log as it comes.
    void HoldOpenFailures(bool logEach);
    QStringList TakeHeldOpenFailures();

    // Sends the block; returns the count written, 0 when the port is closed. The secret span is dumped
    // as "**" per byte.
    int SendBytes(std::span<const uint8_t> bytes, bool clearFirst, SecretSpan secret = {});
    size_t RxAvailable() const { return ring_.Available(); }
    uint8_t RxGetByte() { return ring_.Get(); }
    uint8_t RxPeek(size_t index) const { return ring_.Peek(index); }
    void RxClear();
    ReceiveRing& Ring() { return ring_; }

    void TimeoutStart();
    [[nodiscard]] bool TimeoutExpired(uint32_t ms) const;
    [[nodiscard]] bool WaitForBytes(uint32_t ms, size_t count);
    // The polling step around any condition: true when it held before the timeout.
    [[nodiscard]] bool WaitUntil(uint32_t ms, const std::function<bool()>& condition);
    // The same against the timeout started earlier: one timeout bounds a header and its body.
    [[nodiscard]] bool KeepWaitingUntil(uint32_t ms, const std::function<bool()>& condition);
    // Drops whatever arrives until nothing has come for quietMs: a late answer to what was asked before
    // must not be taken for the answer to what is asked next. False when the line did not fall quiet
    // within maxMs (or the port is closed). The last failure is left as it was.
    [[nodiscard]] bool DrainUntilQuiet(uint32_t quietMs, uint32_t maxMs);
    // True while a wait runs: events (a close of the window among them) are then handled from inside an
    // operation that still uses the link.
    bool InWait() const { return waitDepth_ > 0; }

    // Receive and error handlers of the port.
    void CommX1RxChar();
    void CommX1Error(const QString& text);

    // Noted where a failure is seen (a wait that ran out, an error response, a lost port); read by whoever
    // reports the NG. A closed port stays the cause of the timeouts that follow it.
    const LinkFailure& LastFailure() const { return failure_; }
    void NoteFailure(LinkFailureKind kind, const DetailText& detail);
    void ClearFailure() { failure_ = {}; }
    // What the next reply answers, for the failure texts: set by every frame sent.
    void NameExchange(const DetailText& what) {
        exchange_ = what;
        exchangeCommand_.reset();
    }
    // A boot frame's exchange, by its command byte: the text is made only when a failure needs it, not
    // between a reply and the next frame.
    void NameBootExchange(uint8_t command) { exchangeCommand_ = command; }
    DetailText ExchangeName() const;

  private:
    // Keeps or takes the lock of the device; false (with the refusal) when it is not locked.
    bool LockDevice(const QString& device, LockRefusal* refusal);
    void ShowOpenFailure(const QString& text);
    void PollStep(const std::function<bool()>& condition);

    Clock& clock_;
    Host& host_;
    const WriterLog& log_;
    std::optional<DeviceLock> lock_;  // declared before the port: released only after the port is gone
    std::unique_ptr<SerialPort> port_;
    bool lockRefused_ = false;
    bool deviceInUse_ = false;
    std::optional<QStringList> heldOpenFailures_;
    bool logHeldOpenFailures_ = false;
    ReceiveRing ring_;
    uint32_t timeoutStart_ = 0;
    int portNumber_ = 1;
    int waitDepth_ = 0;
    LinkFailure failure_;
    DetailText exchange_;
    std::optional<uint8_t> exchangeCommand_;  // set: the exchange is this boot command's
};
