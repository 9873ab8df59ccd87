#include "cli/session.h"

#include "cli/counting_serial_port.h"
#include "cli/stop_signals.h"
#include "writer/log_area.h"
#include "writer/port/system_serial_port.h"

Session::Session(const CliOptions& options, const KeySettings& keys, Console& console, ProgressSlot& progress,
                 const QStringList& portList, const QString& prefix)
    : console_(console),
      progress_(progress),
      prefix_(prefix),
      settings_(SettingsFrom(options)),
      log_(console, prefix),
      host_(console, prefix, progress) {
    auto port = std::make_unique<CountingSerialPort>(MakeSystemSerialPort());
    sent_ = port->Sent();
    received_ = port->Received();
    progress_.SetByteCounter(sent_);
    controller_ = std::make_unique<TFlashWrRXCont>(&log_, settings_, host_, std::move(port), clock_, keys);
    // As the main window does right after creating it: its own switches count.
    controller_->ApplyDisplaySwitches(settings_.main);
    if (!portList.isEmpty()) controller_->Reader().SetSystemPorts([portList] { return portList; });
    controller_->SetStopRequest([] { return StopSignal() != 0; });
    const TargetMap& map = controller_->Map();
    progress_.SetPageRange(map.romStart, static_cast<int>((uint64_t{map.crcEnd} + 1 - map.romStart) / 256));
    controller_->ImageLoadBuiltIn();
}

Session::~Session() = default;

void Session::ShowPortsAs(const QList<PlannedPort>& ports) {
    ports_ = ports;
    log_.ShowPortsAs(ports);
    host_.ShowPortsAs(ports);
}

void Session::MainLog(const QString& text, bool force) {
    AppendLogLine(&log_, settings_.main.debugDisplay, text, force);
}

MainLogFn Session::LogFn() {
    return [this](const QString& text, bool force) { MainLog(text, force); };
}

FileImportResult Session::ImportFile(const QString& path) {
    return ImportAndLog(*controller_, path, LogFn());
}

void Session::UsePort(int portNumber) {
    settings_.block.portNumber = portNumber;
    controller_->CopyBlock(settings_.block);
}

bool Session::OpenAt(int portNumber, int32_t speed) {
    return controller_->OpenPortAt(static_cast<uint8_t>(portNumber), speed) != 0;
}

uint64_t Session::BytesSent() const {
    return sent_->load();
}

uint64_t Session::BytesReceived() const {
    return received_->load();
}

int Session::DataPagesBefore(size_t offset) const {
    const auto& image = controller_->Image().Bytes();
    int pages = 0;
    for (size_t at = 0; at < offset && at < image.size(); at += 256) {
        const size_t n = std::min<size_t>(256, image.size() - at);
        pages += TFlashWrRXCont::PageHasData(std::span<const uint8_t>(image.data() + at, n));
    }
    return pages;
}
