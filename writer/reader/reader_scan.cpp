// Finding the R/W at start: the port list, the port choice, and the probe over ports and speeds.
#include "writer/reader/reader_scan.h"

#include <algorithm>
#include <utility>

#include "writer/port/port_names.h"
#include "writer/port/system_ports.h"
#include "writer/reader/reader_protocol.h"

namespace {

struct ScanSpeed {
    int32_t bitsPerSecond;
    const char* suffix;
};
constexpr ScanSpeed k9600{9600, " 9600bps"};
constexpr ScanSpeed k19200{19200, " 19.2kbps"};
constexpr ScanSpeed k38400{38400, " 38.4kbps"};
constexpr ScanSpeed k115200{115200, " 115.2kbps"};
constexpr ScanSpeed kAllPortsOrder[] = {k9600, k19200, k38400, k115200};
// The hidden speed group's items, in order; a speed not listed shows as 19200.
constexpr int32_t kSpeedItems[] = {9600, 19200, 38400, 115200};
constexpr int kDefaultSpeedItem = 1;
// The chosen port starts at the R/W's usual speeds.
constexpr ScanSpeed kOnePortOrder[] = {k19200, k38400, k9600, k115200};

// The progress window is closed whichever way a scan ends.
class ProgressWindow {
  public:
    ProgressWindow(StartupUi& ui, Host& host) : ui_(ui) {
        const QString text = QStringLiteral("------- Check VK6 R/W ----------");
        ui_.OpenProgress(ReaderProtocol::tr("しばらくお待ちください"), text);
        ui_.SetStatusText(text);
        host.ProcessEvents();
    }
    ~ProgressWindow() {
        ui_.SetStatusText(QString());
        ui_.CloseProgress();
    }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

  private:
    StartupUi& ui_;
};

QString CheckPrefix(uint8_t port) {
    return QLatin1String(kCheckPortPrefix) + QString::number(port);
}

}  // namespace

void SortAsListBox(QStringList* texts) {
    std::stable_sort(texts->begin(), texts->end(), [](const QString& a, const QString& b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
}

int PreselectedPort(const QStringList& ports, int portNumber) {
    if (ports.isEmpty()) return -1;
    const QString wanted = QStringLiteral("COM") + QString::number(portNumber);
    for (int i = 0; i < ports.size(); ++i)
        if (ports[i].contains(wanted)) return i;
    return false;
}

int SpeedItemFor(int32_t speed) {
    const auto it = std::find(std::begin(kSpeedItems), std::end(kSpeedItems), speed);
    return it == std::end(kSpeedItems) ? kDefaultSpeedItem : static_cast<int>(it - std::begin(kSpeedItems));
}

int32_t SpeedForItem(int item) {
    // Anything but the first items is the last one, as the group's last button.
    const int last = static_cast<int>(std::size(kSpeedItems)) - 1;
    return kSpeedItems[item >= 0 && item < last ? item : last];
}

void ReaderProtocol::ListComPorts(QStringList* list) const {
    for (const QString& text : systemPorts_ ? systemPorts_() : SystemPortTexts())
        if (text.contains(QStringLiteral("COM"))) list->append(text);
}

bool ReaderProtocol::SpeedAttempt(uint8_t port, int32_t speed, const QString& label, StartupUi& ui) {
    if (stop_()) return false;  // the rest of the scan runs through without touching a port
    block_.speed = speed;
    ui.SetProgressText(label);
    link_.ApplySettings(block_);
    if (!link_.OpenPort(port)) return false;  // OpenPort has shown or held its message
    return ProbeReader();
}

void ReaderProtocol::StoreFoundPort(uint8_t port) {
    block_.portNumber = port;
    block_.speed = link_.Port().BaudRate();
    mainSettings_.block = block_;
    log_.Add(QStringLiteral("Find VK6 R/W "), true);
    log_.Add(QLatin1String(kFoundPortPrefix) + QString::number(block_.portNumber), true);
    log_.Add(QStringLiteral("Speed  : ") + QString::number(block_.speed), true);
}

bool ReaderProtocol::ScanHoldingOpenFailures(const std::function<bool()>& scan, bool logEach) {
    link_.HoldOpenFailures(logEach);
    const bool found = scan();
    const QStringList held = link_.TakeHeldOpenFailures();
    // After the progress window has gone, so that the box is not under it.
    if (!found && !stop_() && !held.isEmpty())
        host_.ShowMessage(held.join(QStringLiteral("\n\n")), Host::MessageKind::Plain);
    return found;
}

bool ReaderProtocol::ReaderScan(const QStringList& ports, StartupUi& ui) {
    // Several ports: the log keeps each failure, the R/W found on another port or not.
    return ScanHoldingOpenFailures([&] { return ScanEveryPort(ports, ui); }, true);
}

bool ReaderProtocol::ReaderScanPort(const QString& text, StartupUi& ui) {
    // One port: its box says it (the command-line tool prints it once, not once more as a log line).
    return ScanHoldingOpenFailures([&] { return ScanOnePort(text, ui); }, false);
}

bool ReaderProtocol::ScanEveryPort(const QStringList& ports, StartupUi& ui) {
    ProgressWindow progress(ui, host_);
    for (const QString& text : ports) {
        host_.ProcessEvents();
        const auto port = ScanPortNumber(text);
        if (!port) return false;  // a text that names no port ends the scan
        const QString prefix = CheckPrefix(*port);
        log_.Add(prefix, false);
        for (const ScanSpeed& speed : kAllPortsOrder) {
            if (SpeedAttempt(*port, speed.bitsPerSecond, prefix + QLatin1String(speed.suffix), ui)) {
                StoreFoundPort(*port);
                return true;
            }
            if (link_.LockRefused())
                break;  // the lock refused it (another user's port): said once, the others tried
        }
    }
    return false;
}

bool ReaderProtocol::ScanOnePort(const QString& text, StartupUi& ui) {
    ProgressWindow progress(ui, host_);
    const auto port = ScanPortNumber(text);
    if (!port) return false;
    const QString prefix = CheckPrefix(*port);
    log_.Add(prefix, false);
    for (const ScanSpeed& speed : kOnePortOrder) {
        host_.ProcessEvents();
        if (SpeedAttempt(*port, speed.bitsPerSecond, prefix + QLatin1String(speed.suffix), ui)) {
            StoreFoundPort(*port);
            return true;
        }
        if (link_.LockRefused()) return false;  // no speed opens a port the lock refuses
    }
    return false;
}

bool ReaderProtocol::StartupConnect(StartupUi& ui, int writeSpeedIndex) {
    PortChoiceRequest request;
    request.caption = tr("シリアルポートのオープン");
    request.autoCheck = false;
    request.writeSpeeds = QStringList{QStringLiteral("9600bps"), QStringLiteral("19.2kbps"),
                                      QStringLiteral("38.4kbps"), QStringLiteral("115.2kbps")};
    request.writeSpeedIndex = writeSpeedIndex;
    request.writeSpeedVisible = false;
    ListComPorts(&request.ports);
    SortAsListBox(&request.ports);
    request.preselected = PreselectedPort(request.ports, block_.portNumber);
    request.speedItem = SpeedItemFor(block_.speed);
    request.reWriteMode = reWriteMode_;

    const PortChoiceResult choice = ui.ChoosePort(request);
    reWriteMode_ = choice.reWriteMode;
    scannedPorts_.clear();
    if (!choice.ok) {
        ui.CloseMainWindow();
        return false;
    }
    // With no port listed there is nothing to open or probe.
    const int selected =
        (choice.selected >= 0 && choice.selected < request.ports.size()) ? choice.selected : 0;
    if (reWriteMode_) {
        const auto port = request.ports.isEmpty() ? std::nullopt : ScanPortNumber(request.ports[selected]);
        if (!port) {
            log_.Add(tr("再書き込みモードで、ファームのアップデートを実行します。"), true);
            return false;
        }
        UseReWriteMode(*port, SpeedForItem(choice.speedItem));
        return false;
    }
    if (request.ports.isEmpty()) return false;
    for (const QString& text : choice.autoCheck ? request.ports : QStringList{request.ports[selected]})
        if (const auto port = ScanPortNumber(text)) scannedPorts_.push_back(*port);
    link_.ApplySettings(block_);
    if (choice.autoCheck) return ReaderScan(request.ports, ui);
    return ReaderScanPort(request.ports[selected], ui);
}

void ReaderProtocol::UseReWriteMode(uint8_t port, int32_t speed) {
    reWriteMode_ = true;
    // The port is named: a re-write on a port the operator did not mean writes some other module.
    log_.Add(tr("再書き込みモードで、%1 のファームのアップデートを実行します。").arg(ComPortName(port)),
             true);
    block_.portNumber = port;
    block_.speed = speed;
    link_.ApplySettings(block_);
    (void)link_.OpenPort(port);  // a port that would not open has shown its message
    // The update run opens the port of the main window's settings: it must be the chosen one.
    mainSettings_.block.portNumber = block_.portNumber;
    mainSettings_.block.speed = block_.speed;
}
