#include "writer/port/win32_serial_port.h"

#include <windows.h>

#include <algorithm>

#include "services/windows_error.h"
#include "writer/port/low_latency.h"

namespace {

// How often the event loop looks at the driver's queue while the port is open.
constexpr int kArrivalPollMs = 2;

HANDLE AsHandle(void* handle) {
    return static_cast<HANDLE>(handle);
}

// Waits for an overlapped operation at most waitMs; one that does not end then is cancelled, and its
// result (what it had transferred) is taken once the cancellation is through.
bool FinishOverlapped(HANDLE handle, OVERLAPPED* overlapped, DWORD waitMs, DWORD* transferred) {
    if (WaitForSingleObject(overlapped->hEvent, waitMs) != WAIT_OBJECT_0) CancelIoEx(handle, overlapped);
    if (GetOverlappedResult(handle, overlapped, transferred, TRUE)) return true;
    return GetLastError() ==
           ERROR_OPERATION_ABORTED;  // cancelled at its time limit: not a failure of the port
}

// Whether a read that failed was only ended by the port's read timeout. Windows ends such a read as a
// success with no bytes; Wine ends it with a timeout status. Either way it is silence, not a lost port. (A
// write that times out stays a failure: the line is stalled.)
bool EndedByReadTimeout(DWORD error) {
    return error == ERROR_SEM_TIMEOUT || error == WAIT_TIMEOUT || error == ERROR_TIMEOUT;
}

}  // namespace

Win32SerialPort::Win32SerialPort()
    : readEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      writeEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    arrivalPoll_.setTimerType(Qt::PreciseTimer);
    arrivalPoll_.setInterval(kArrivalPollMs);
    QObject::connect(&arrivalPoll_, &QTimer::timeout, &arrivalPoll_, [this] { PollArrival(); });
}

void Win32SerialPort::PollArrival() {
    if (!IsOpen()) return;
    const int64_t queued = pending_.isEmpty() ? QueuedBytes() : 1;
    if (queued < 0) {
        Fail(QStringLiteral("read"));
        return;
    }
    if (queued > 0 && onArrival) onArrival();
}

Win32SerialPort::~Win32SerialPort() {
    Close();
    if (readEvent_ != nullptr) CloseHandle(AsHandle(readEvent_));
    if (writeEvent_ != nullptr) CloseHandle(AsHandle(writeEvent_));
}

QString Win32SerialPort::DevicePathFor(const QString& device) {
    if (device.startsWith(QStringLiteral("\\\\"))) return device;
    return QStringLiteral("\\\\.\\") + device;
}

void Win32SerialPort::SetBaudRate(int32_t bitsPerSecond) {
    baudRate_ = bitsPerSecond;
    if (IsOpen()) ApplyLineSettings(nullptr);
}

void Win32SerialPort::SetParity(Parity parity) {
    parity_ = parity;
    if (IsOpen()) ApplyLineSettings(nullptr);
}

void Win32SerialPort::SetFlowControl(FlowControl flow) {
    flow_ = flow;
    if (IsOpen()) ApplyLineSettings(nullptr);
}

bool Win32SerialPort::ApplyLineSettings(QString* error) {
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    // Every field that matters is set below: a driver that cannot report its state (Wine on a
    // pseudo-terminal, whose modem lines cannot be read) still takes a whole new one.
    if (!GetCommState(AsHandle(handle_), &dcb)) {
        dcb = DCB{};
        dcb.DCBlength = sizeof(dcb);
        dcb.XonChar = 0x11;
        dcb.XoffChar = 0x13;
        dcb.XonLim = 2048;
        dcb.XoffLim = 512;
    }
    static constexpr BYTE kParity[] = {NOPARITY, ODDPARITY, EVENPARITY, MARKPARITY, SPACEPARITY};
    dcb.BaudRate = static_cast<DWORD>(baudRate_);  // any speed: the driver refuses what it cannot make
    dcb.ByteSize = 8;
    dcb.StopBits = ONESTOPBIT;
    dcb.Parity = kParity[static_cast<int>(parity_)];
    dcb.fBinary = TRUE;
    dcb.fParity = parity_ != Parity::None ? TRUE : FALSE;
    dcb.fOutxCtsFlow = flow_ == FlowControl::Hardware ? TRUE : FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = flow_ == FlowControl::Software ? TRUE : FALSE;
    dcb.fInX = flow_ == FlowControl::Software ? TRUE : FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = flow_ == FlowControl::Hardware ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
    if (!SetCommState(AsHandle(handle_), &dcb)) {
        if (error) *error = QStringLiteral("SetCommState: ") + WindowsErrorText(GetLastError());
        return false;
    }
    return true;
}

bool Win32SerialPort::Open(QString* error) {
    Close();
    openNote_.clear();
    const std::wstring path = DevicePathFor(device_).toStdWString();
    // Share mode 0: Windows itself refuses the port to any other opener while it is open.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        if (error) *error = WindowsErrorText(GetLastError());
        return false;
    }
    handle_ = handle;
    SetupComm(handle, 16384, 16384);
    QString why;
    if (!ApplyLineSettings(&why) || !SetReadMode(ReadMode::AtOnce, 0)) {
        if (error)
            *error =
                why.isEmpty() ? QStringLiteral("SetCommTimeouts: ") + WindowsErrorText(GetLastError()) : why;
        Close();
        return false;
    }
    // A port opened afresh holds nothing older than this open.
    PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
    pending_.clear();
    const QString lowLatency = RequestLowLatency(reinterpret_cast<qintptr>(handle));
    openNote_ = lowLatency.isEmpty() ? QString() : QStringLiteral("no low latency: ") + lowLatency;
    arrivalPoll_.start();
    return true;
}

void Win32SerialPort::Close() {
    arrivalPoll_.stop();
    if (handle_ == nullptr) return;
    CancelIoEx(AsHandle(handle_), nullptr);
    CloseHandle(AsHandle(handle_));
    handle_ = nullptr;
    readMode_ = ReadMode::None;
    boundedMs_ = -1;
    pending_.clear();
}

bool Win32SerialPort::SetReadMode(ReadMode mode, int boundedMs) {
    if (mode == readMode_ && (mode != ReadMode::Bounded || boundedMs == boundedMs_)) return true;
    COMMTIMEOUTS timeouts{};
    if (mode == ReadMode::AtOnce) {
        // Return at once with whatever is queued, nothing included.
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.ReadTotalTimeoutMultiplier = 0;
        timeouts.ReadTotalTimeoutConstant = 0;
    } else {
        // A one-byte read ends with its byte or after boundedMs.
        timeouts.ReadIntervalTimeout = 50;
        timeouts.ReadTotalTimeoutMultiplier = 0;
        timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(std::max(boundedMs, 1));
    }
    // Writes end when the driver has sent them, bounded so that a stalled line cannot hold a run.
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = 5000;
    if (!SetCommTimeouts(AsHandle(handle_), &timeouts)) return false;
    readMode_ = mode;
    boundedMs_ = boundedMs;
    return true;
}

int64_t Win32SerialPort::OverlappedRead(char* into, size_t count, int waitMs) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = AsHandle(readEvent_);
    ResetEvent(overlapped.hEvent);
    DWORD got = 0;
    if (ReadFile(AsHandle(handle_), into, static_cast<DWORD>(count), &got, &overlapped)) return got;
    if (GetLastError() != ERROR_IO_PENDING) return -1;
    if (!FinishOverlapped(AsHandle(handle_), &overlapped, static_cast<DWORD>(waitMs), &got))
        return EndedByReadTimeout(GetLastError()) ? 0 : -1;
    return got;
}

int64_t Win32SerialPort::QueuedBytes() {
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(AsHandle(handle_), &errors, &status)) return -1;
    return status.cbInQue;
}

void Win32SerialPort::Fail(const QString& what) {
    const QString text = QStringLiteral("%1: %2").arg(what, WindowsErrorText(GetLastError()));
    // A lost device would otherwise fail every later call the same way.
    Close();
    if (onError) onError(text);
}

int64_t Win32SerialPort::Write(const uint8_t* data, size_t count) {
    if (!IsOpen()) return 0;
    if (count == 0) return 0;
    OVERLAPPED overlapped{};
    overlapped.hEvent = AsHandle(writeEvent_);
    ResetEvent(overlapped.hEvent);
    DWORD written = 0;
    if (!WriteFile(AsHandle(handle_), data, static_cast<DWORD>(count), &written, &overlapped)) {
        if (GetLastError() != ERROR_IO_PENDING) {
            Fail(QStringLiteral("write"));
            return -1;
        }
        // The driver's write timeout bounds this; the margin covers a late completion.
        if (!FinishOverlapped(AsHandle(handle_), &overlapped, 10000, &written)) {
            Fail(QStringLiteral("write"));
            return -1;
        }
    }
    return static_cast<int64_t>(written);
}

QByteArray Win32SerialPort::ReadAvailable() {
    QByteArray bytes;
    bytes.swap(pending_);
    if (!IsOpen()) return bytes;
    const int64_t queued = QueuedBytes();
    if (queued < 0) {
        Fail(QStringLiteral("read"));
        return bytes;
    }
    if (queued == 0) return bytes;
    if (!SetReadMode(ReadMode::AtOnce, 0)) {
        Fail(QStringLiteral("read"));
        return bytes;
    }
    const qsizetype start = bytes.size();
    bytes.resize(start + static_cast<qsizetype>(queued));
    const int64_t got = OverlappedRead(bytes.data() + start, static_cast<size_t>(queued), 1000);
    if (got < 0) {
        bytes.resize(start);
        Fail(QStringLiteral("read"));
        return bytes;
    }
    bytes.resize(start + static_cast<qsizetype>(got));
    return bytes;
}

void Win32SerialPort::WaitForArrival(int maxMs) {
    if (!IsOpen()) return;
    if (!pending_.isEmpty()) {
        if (onArrival) onArrival();
        return;
    }
    const int64_t queued = QueuedBytes();
    if (queued < 0) {
        Fail(QStringLiteral("read"));
        return;
    }
    if (queued == 0) {
        // Sleep on the port itself: the read ends with the first byte or after maxMs.
        if (!SetReadMode(ReadMode::Bounded, maxMs)) {
            Fail(QStringLiteral("read"));
            return;
        }
        char byte = 0;
        const int64_t got = OverlappedRead(&byte, 1, static_cast<DWORD>(maxMs) + 200);
        if (got < 0) {
            Fail(QStringLiteral("read"));
            return;
        }
        if (got == 0) return;  // silence: the caller judges it
        pending_.append(byte);
    }
    if (onArrival) onArrival();
}
