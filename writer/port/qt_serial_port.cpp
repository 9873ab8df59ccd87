#include "writer/port/qt_serial_port.h"

#include "writer/port/direct_write.h"
#include "writer/port/low_latency.h"

QtSerialPort::QtSerialPort(QObject* parent) : QObject(parent) {
    port_.setDataBits(QSerialPort::Data8);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setBaudRate(baudRate_);
    connect(&port_, &QSerialPort::readyRead, this, [this] {
        if (onArrival) onArrival();
    });
    connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialPort::HandleError);
}

QtSerialPort::~QtSerialPort() {
    Close();
}

void QtSerialPort::SetDevice(const QString& device) {
    port_.setPortName(device);
}

void QtSerialPort::SetBaudRate(int32_t bitsPerSecond) {
    baudRate_ = bitsPerSecond;
    // A pseudo-terminal accepts any speed; a real port refuses the ones its driver cannot make, which
    // shows up as silence at the other end, as it would with a wrong speed.
    port_.setBaudRate(bitsPerSecond);
}

void QtSerialPort::SetParity(Parity parity) {
    static constexpr QSerialPort::Parity kParity[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                      QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                      QSerialPort::SpaceParity};
    port_.setParity(kParity[static_cast<int>(parity)]);
}

void QtSerialPort::SetFlowControl(FlowControl flow) {
    switch (flow) {
        case FlowControl::Hardware:
            port_.setFlowControl(QSerialPort::HardwareControl);
            break;
        case FlowControl::Software:
            port_.setFlowControl(QSerialPort::SoftwareControl);
            break;
        case FlowControl::None:
            port_.setFlowControl(QSerialPort::NoFlowControl);
            break;
    }
}

bool QtSerialPort::Open(QString* error) {
    opening_ = true;
    const bool opened = port_.open(QIODevice::ReadWrite);
    if (!opened) {
        opening_ = false;
        if (error) *error = port_.errorString();
        port_.clearError();
        return false;
    }
    // QSerialPort itself puts the terminal in exclusive mode (TIOCEXCL) as it opens it and takes it out as
    // it closes it: meanwhile another user's open fails, root's excepted (the device lock binds root).
    // The device lock keeps the device open while this port is closed between exchanges: drop what
    // arrived meanwhile, as a device opened afresh holds nothing.
    port_.clear(QSerialPort::Input);
    // Pseudo-terminals have no modem lines: "unsupported operation" there is not a failure.
    port_.setRequestToSend(true);
    port_.setDataTerminalReady(true);
    opening_ = false;
    // USB serial adapters otherwise hold received bytes up to their latency timer: every reply waits.
    const QString lowLatency = RequestLowLatency(port_.handle());
    openNote_ = lowLatency.isEmpty() ? QString() : QStringLiteral("no low latency: ") + lowLatency;
    const auto state = port_.error();
    port_.clearError();
    if (state != QSerialPort::NoError && state != QSerialPort::UnsupportedOperationError) {
        if (error) *error = port_.errorString();
        port_.close();
        return false;
    }
    return true;
}

void QtSerialPort::Close() {
    if (port_.isOpen()) port_.close();
    port_.clearError();
}

int64_t QtSerialPort::Write(const uint8_t* data, size_t count) {
    if (!port_.isOpen()) return 0;
    // Straight to the driver while nothing older waits in the class's buffer (the order stays).
    const bool queued = port_.bytesToWrite() > 0;
    const size_t direct = queued ? 0 : WriteDirect(port_.handle(), data, count);
    if (direct == count) return static_cast<int64_t>(count);
    const qint64 written =
        port_.write(reinterpret_cast<const char*>(data + direct), static_cast<qint64>(count - direct));
    // Hand the bytes to the driver now rather than at the next event-loop pass, where nothing went straight
    // (Windows, or a failure the class then reports). After a partial direct write the driver is full: the
    // rest follows as it makes room, and older bytes already wait for that.
    if (!queued && direct == 0) port_.flush();
    return written < 0 ? written : static_cast<int64_t>(direct) + written;
}

QByteArray QtSerialPort::ReadAvailable() {
    return port_.isOpen() ? port_.readAll() : QByteArray();
}

void QtSerialPort::WaitForArrival(int maxMs) {
    if (!port_.isOpen()) return;
    if (port_.bytesAvailable() > 0) return;  // already here: nothing to sleep for
    // Sleeps on the port's own handle and reads what arrives, emitting readyRead (and errorOccurred) right
    // here: no local event loop, timer and event round trip between the reply and the next frame. Other
    // events wait for the caller's next pass through the event loop, at most maxMs later.
    port_.waitForReadyRead(maxMs);
}

void QtSerialPort::HandleError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::NoError) return;
    if (error == QSerialPort::TimeoutError) {  // a wait that saw no byte: silence is the caller's to judge
        port_.clearError();
        return;
    }
    if (opening_) return;  // Open() reports its own failure
    const QString text = port_.errorString();
    if (error == QSerialPort::ReadError || error == QSerialPort::WriteError ||
        error == QSerialPort::ResourceError) {
        port_.close();
    }
    port_.clearError();
    if (onError) onError(text);
}
