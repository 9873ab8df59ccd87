// The byte layer: port, receive ring, dumps and timed waits.
#include "writer/port/serial_link.h"

#include <utility>

#include "writer/port/port_access_hint.h"
#include "writer/port/port_names.h"
#include "writer/timeouts.h"

SerialLink::SerialLink(std::unique_ptr<SerialPort> port, Clock& clock, Host& host, const WriterLog& log)
    : clock_(clock), host_(host), log_(log), port_(std::move(port)) {
    port_->onArrival = [this] { CommX1RxChar(); };
    port_->onError = [this](const QString& text) { CommX1Error(text); };
}

SerialLink::~SerialLink() {
    port_->onArrival = nullptr;
    port_->onError = nullptr;
    ClosePort();
}

void SerialLink::ApplySettings(const SerialTargetBlock& block) {
    portNumber_ = block.portNumber;
    port_->SetDevice(ComPortDevice(block.portNumber));
    port_->SetBaudRate(block.speed);
    const int parity = block.parity & 0xFF;
    port_->SetParity(parity <= 4 ? static_cast<SerialPort::Parity>(parity) : SerialPort::Parity::None);
    switch (block.flowControl) {
        case 1:
            port_->SetFlowControl(SerialPort::FlowControl::Hardware);
            break;
        case 2:
            port_->SetFlowControl(SerialPort::FlowControl::Software);
            break;
        default:
            port_->SetFlowControl(SerialPort::FlowControl::None);
            break;
    }
}

DetailText SerialLink::ExchangeName() const {
    return exchangeCommand_ ? BootCommandName(*exchangeCommand_) : exchange_;
}

void SerialLink::HoldOpenFailures(bool logEach) {
    heldOpenFailures_.emplace();
    logHeldOpenFailures_ = logEach;
}

QStringList SerialLink::TakeHeldOpenFailures() {
    return std::exchange(heldOpenFailures_, std::nullopt).value_or(QStringList{});
}

bool SerialLink::LockDevice(const QString& device, LockRefusal* refusal) {
    if (lock_ && lock_->Held() && lock_->Device() == RealDevicePath(device)) return true;
    lock_.reset();  // the previous device's lock goes before another is taken
    lock_ = DeviceLock::Acquire(device, port_->OpensDevice() ? DeviceNodeLock::Take : DeviceNodeLock::Skip,
                                refusal);
    if (!lock_) return false;
    if (!lock_->Note().isEmpty()) log_.Add(lock_->Note(), false);
    return true;
}

bool SerialLink::OpenPort(uint8_t portNumber) {
    if (port_->IsOpen()) port_->Close();
    ring_.Clear();
    portNumber_ = portNumber;
    lockRefused_ = false;
    deviceInUse_ = false;
    const QString name = ComPortName(portNumber);
    const QString device = ComPortDevice(portNumber);
    // "COM5: why" or "COM5 (/dev/ttyUSB0): why": the port and what stands behind it, then the reason.
    const auto portReason = [](const QString& port, const DetailText& reason) {
        return DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1: %2")).Arg(port).Arg(reason);
    };
    const QString nameAndDevice = QStringLiteral("%1 (%2)").arg(name, device);
    const auto openFailed = [&](const DetailText& detail, const QString& reason) {
        NoteFailure(LinkFailureKind::PortOpen, detail);
        // The system's own reason on a line of its own, so that the operator sees why without the log; the
        // group hint follows only when access was denied.
        ShowOpenFailure(
            tr("%1がオープン出来ません!!\n\n  ポート及びパラメータ設定を再確認してください。").arg(name) +
            (reason.isEmpty() ? QString() : QStringLiteral("\n  ") + reason) + PortAccessHint(device));
        return false;
    };
    if (device.isEmpty()) {
        lock_.reset();
        const DetailText missing = MissingPortReason(portNumber);
        return openFailed(portReason(name, missing), missing.Translated());
    }
    LockRefusal refusal;
    if (!LockDevice(device, &refusal)) {
        // The port would fail the same way: its own failure, without opening it unlocked.
        if (refusal.kind == LockRefusal::Kind::DeviceUnopenable)
            return openFailed(portReason(nameAndDevice, DetailText::Verbatim(refusal.reason)),
                              refusal.reason);
        lockRefused_ = true;
        deviceInUse_ = refusal.kind == LockRefusal::Kind::InUse;
        const DetailText reason = deviceInUse_ ? LockRefusalText(name, refusal.holder)
                                               : LockFailureText(name, refusal.holder.device, refusal.reason);
        NoteFailure(LinkFailureKind::PortOpen, portReason(name, reason));
        failure_.portInUse = deviceInUse_;
        // The device is not even opened: whoever holds it keeps it undisturbed, and nothing is sent.
        ShowOpenFailure(tr("%1がオープン出来ません!!").arg(name) + QStringLiteral("\n\n  ") +
                        reason.Translated());
        return false;
    }
    port_->SetDevice(device);
    QString error;
    if (!port_->Open(&error))
        return openFailed(portReason(nameAndDevice, DetailText::Verbatim(error)), error);
    if (const QString note = port_->OpenNote(); !note.isEmpty())
        log_.Add(name + QStringLiteral(": ") + note, false);
    return port_->IsOpen();
}

void SerialLink::ShowOpenFailure(const QString& text) {
    if (!heldOpenFailures_) {
        host_.ShowMessage(text, Host::MessageKind::Plain);
        return;
    }
    // A port fails the same way at every speed the scan tries: each failure is said once.
    if (heldOpenFailures_->contains(text)) return;
    heldOpenFailures_->append(text);
    if (!logHeldOpenFailures_) return;
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.append(line.trimmed());
    log_.Add(lines.join(QLatin1Char(' ')), true);
}

bool SerialLink::OpenPortAt(uint8_t portNumber, int32_t speed) {
    port_->SetBaudRate(speed);
    const bool opened = OpenPort(portNumber);
    RxClear();
    return opened;
}

QString SerialLink::PortName() const {
    return ComPortName(portNumber_);
}

void SerialLink::ClosePort() {
    if (port_->IsOpen()) port_->Close();
}

void SerialLink::ReleasePort() {
    ClosePort();
    lock_.reset();
}

int SerialLink::SendBytes(std::span<const uint8_t> bytes, bool clearFirst, SecretSpan secret) {
    if (clearFirst) RxClear();
    if (!port_->IsOpen()) {
        NoteFailure(LinkFailureKind::PortLost,
                    DetailText(QT_TRANSLATE_NOOP("LinkFailure", "ポートが閉じています")));
        return 0;
    }
    const int64_t written = port_->Write(bytes.data(), bytes.size());
    // A dump is an unforced line: formatted only while the debug display shows it, not after every frame.
    if (log_.TransmitLog() && log_.Shows(false))
        log_.Add(HexDump(QStringLiteral("TX: "), bytes.data(), bytes.size(), secret), false);
    return written > 0 ? static_cast<int>(written) : 0;
}

void SerialLink::RxClear() {
    while (ring_.Available() > 0) ring_.Get();
    ring_.Clear();
}

void SerialLink::CommX1RxChar() {
    const QByteArray bytes = port_->ReadAvailable();
    if (bytes.isEmpty()) return;
    for (const char byte : bytes) ring_.Put(static_cast<uint8_t>(byte));
    if (log_.ReceiveLog() && log_.Shows(false))
        log_.Add(HexDump(QStringLiteral("RX: "), reinterpret_cast<const uint8_t*>(bytes.constData()),
                         static_cast<size_t>(bytes.size())),
                 false);
}

void SerialLink::CommX1Error(const QString& text) {
    log_.Add(text, false);
    if (!port_->IsOpen()) NoteFailure(LinkFailureKind::PortLost, DetailText::Verbatim(text));
}

void SerialLink::NoteFailure(LinkFailureKind kind, const DetailText& detail) {
    // A port that went away explains every silence after it.
    if (failure_.kind == LinkFailureKind::PortLost && kind == LinkFailureKind::Timeout) return;
    if (failure_.kind == LinkFailureKind::PortLost && kind == LinkFailureKind::PortLost) return;
    failure_ = {kind, detail};
}

void SerialLink::TimeoutStart() {
    timeoutStart_ = clock_.TickMs();
}

bool SerialLink::TimeoutExpired(uint32_t ms) const {
    const uint32_t elapsed = clock_.TickMs() - timeoutStart_;  // modulo 2^32: survives the counter's wrap
    return elapsed >= ms;
}

void SerialLink::PollStep(const std::function<bool()>& condition) {
    // Sleeps at most one poll period, waking as soon as bytes arrive; a condition that already
    // holds needs no sleep at all.
    if (condition()) return;
    if (port_->IsOpen())
        port_->WaitForArrival(static_cast<int>(timeouts::kPollSleepMs));
    else
        clock_.SleepMs(timeouts::kPollSleepMs);
}

bool SerialLink::WaitUntil(uint32_t ms, const std::function<bool()>& condition) {
    TimeoutStart();
    return KeepWaitingUntil(ms, condition);
}

bool SerialLink::KeepWaitingUntil(uint32_t ms, const std::function<bool()>& condition) {
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } inWait(waitDepth_);
    for (;;) {
        host_.ProcessEvents();
        PollStep(condition);
        if (condition()) return true;
        host_.ProcessEvents();
        // The events just handled may have brought the bytes: a host that stalled past the timeout must not
        // call a reply that is already here missing.
        if (TimeoutExpired(ms)) {
            if (condition()) return true;
            NoteFailure(LinkFailureKind::Timeout, TimeoutDetail(ExchangeName(), ms));
            return false;
        }
    }
}

bool SerialLink::DrainUntilQuiet(uint32_t quietMs, uint32_t maxMs) {
    const LinkFailure kept = failure_;
    const uint32_t began = clock_.TickMs();
    RxClear();
    for (;;) {
        if (!port_->IsOpen()) return false;
        const bool arrived = WaitUntil(quietMs, [this] { return ring_.Available() > 0; });
        // The quiet wait's own timeout is no failure of the exchange; a port lost meanwhile is.
        if (failure_.kind == LinkFailureKind::Timeout) failure_ = kept;
        RxClear();
        if (!arrived) return port_->IsOpen();
        if (clock_.TickMs() - began >= maxMs) return false;
    }
}

bool SerialLink::WaitForBytes(uint32_t ms, size_t count) {
    return WaitUntil(ms, [this, count] { return ring_.Available() >= count; });
}
