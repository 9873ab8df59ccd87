// Whole updates against a vk6sim process with wire timing on: how close the tool gets to the time the
// wire and the device need, and how little CPU it spends doing so.
//
//   vk6bench_update [--quick]
//
// ratio = wall / (wire + device busy + the tool's deliberate pauses: reset waits, the settle before
// bit-rate matching, the matching and bit-rate pauses). 1.00 means the tool never makes the wire wait.
//
// Turnaround, per exchange: "sim" is what the simulator measured from the last byte of its reply to the first
// byte of the next frame (median / mean / p99 in microseconds); "tool" is the same stretch measured inside
// the tool at its serial-port seam (mean). The second table runs vk6bench_minimal_host, the least a host can
// do per exchange, against the same simulator at each rate: its "sim" figures are the reference.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdio>

#include "sim/sample_firmware.h"
#include "writer/clock.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/log_area.h"
#include "writer/port/qt_serial_port.h"
#include "writer/update/update_run.h"

namespace {

constexpr int kCom = 9;

// Counts what the tool sleeps on purpose.
class CountingClock final : public Clock {
  public:
    uint32_t TickMs() override { return inner_.TickMs(); }
    void SleepMs(uint32_t ms) override {
        slept += ms;
        inner_.SleepMs(ms);
    }
    uint64_t slept = 0;

  private:
    SteadyClock inner_;
};

class QuietHost final : public Host {
  public:
    void ProcessEvents() override { QCoreApplication::processEvents(); }
    void ShowMessage(const QString& text, MessageKind) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    void SetGauge(int) override {}
    void SetAddressText(const QString&) override {}
};

class NullLog final : public LogArea {
  public:
    void AppendLine(const QString&) override { ++lines; }
    int LineCount() const override { return lines; }
    void Clear() override { lines = 0; }
    int lines = 0;
};

class NullUi final : public UpdateRunUi {
  public:
    void SetMainWindowEnabled(bool) override {}
    void SetUpdateCommandEnabled(bool) override {}
    void SetStageTitle(const QString&) override {}
    void OpenResultWindow() override {}
    void SetResultNotice(const QString&) override {}
    void SetResultStage(const QString&) override {}
    void ShowOutcome(bool) override {}
    void FinishResultWindow() override {}
    void ReportUnexpectedError(const QString& text) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
};

// Measures the tool's turnaround: from the arrival of bytes to the next block it writes, less any
// deliberate pause in between. This is the part of the wall time that belongs to the tool rather than
// to the wire, the device or the pauses.
class TimedPort final : public SerialPort {
  public:
    explicit TimedPort(const CountingClock& clock) : clock_(clock) {
        inner_.onArrival = [this] {
            lastArrival_ = Now();
            sleptAtArrival_ = clock_.slept;
            if (onArrival) onArrival();
        };
        inner_.onError = [this](const QString& text) {
            if (onError) onError(text);
        };
    }
    void SetDevice(const QString& device) override { inner_.SetDevice(device); }
    void SetBaudRate(int32_t bps) override { inner_.SetBaudRate(bps); }
    int32_t BaudRate() const override { return inner_.BaudRate(); }
    void SetParity(Parity parity) override { inner_.SetParity(parity); }
    void SetFlowControl(FlowControl flow) override { inner_.SetFlowControl(flow); }
    bool Open(QString* error) override { return inner_.Open(error); }
    QString OpenNote() const override { return inner_.OpenNote(); }
    void Close() override { inner_.Close(); }
    bool IsOpen() const override { return inner_.IsOpen(); }
    bool OpensDevice() const override { return inner_.OpensDevice(); }
    int64_t Write(const uint8_t* data, size_t count) override {
        if (lastArrival_ > 0) {
            turnaroundNs +=
                Now() - lastArrival_ - static_cast<int64_t>(clock_.slept - sleptAtArrival_) * 1000000;
            ++turnarounds;
            lastArrival_ = 0;
        }
        return inner_.Write(data, count);
    }
    QByteArray ReadAvailable() override { return inner_.ReadAvailable(); }
    void WaitForArrival(int maxMs) override { inner_.WaitForArrival(maxMs); }

    int64_t turnaroundNs = 0;
    int64_t turnarounds = 0;

  private:
    static int64_t Now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }
    const CountingClock& clock_;
    QtSerialPort inner_;
    int64_t lastArrival_ = 0;
    uint64_t sleptAtArrival_ = 0;
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The simulator's own turnaround figures, from its report.
struct SimTurnaround {
    int64_t count = 0;
    double medianUs = 0, meanUs = 0, p99Us = 0;
};

SimTurnaround ReadSimTurnaround(const QString& reportPath) {
    QFile file(reportPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QJsonObject t =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("turnaround")).toObject();
    return {t.value(QStringLiteral("count")).toInteger(), t.value(QStringLiteral("median_us")).toDouble(),
            t.value(QStringLiteral("mean_us")).toDouble(), t.value(QStringLiteral("p99_us")).toDouble()};
}

QString TurnaroundText(const SimTurnaround& t) {
    return QStringLiteral("%1/%2/%3 (%4)")
        .arg(t.medianUs, 0, 'f', 1)
        .arg(t.meanUs, 0, 'f', 1)
        .arg(t.p99Us, 0, 'f', 1)
        .arg(t.count);
}

struct Figures {
    bool ok = false;
    double wallMs = 0, wireMs = 0, deviceMs = 0, pausesMs = 0, cpuMs = 0, turnaroundMs = 0;
    int64_t turnarounds = 0;
    int32_t bootRate = 0;  // the boot program's rate the run settled on
    SimTurnaround sim;
};

constexpr int32_t kAuto = 0;

struct Case {
    const char* label;
    const std::vector<uint8_t>* bytes;
    int32_t rate;               // kAuto: the fastest rate the module takes
    QStringList simArgs;        // a modelled adapter, ...
    bool current = false;       // the module already holds the image, and the run may skip it
    int32_t resetWaitMs = 300;  // the window's default is 1000
    bool readback = false;      // --verify readback
    bool proveLink = false;     // the link proof with the fixed rate (an automatic rate always has it)
};

Figures RunOnce(const Case& c) {
    const std::vector<uint8_t>& image = *c.bytes;
    QTemporaryDir dir;
    qputenv("VK6_COM_DIR", dir.path().toLocal8Bit());
    const QString report = QDir(dir.path()).filePath(QStringLiteral("report.json"));
    QStringList simArgs{QStringLiteral("--com"),        QString::number(kCom),
                        QStringLiteral("--report"),     report,
                        QStringLiteral("--restart-ms"), QStringLiteral("0")};
    simArgs += c.simArgs;
    if (c.current) {
        const QString flash = QDir(dir.path()).filePath(QStringLiteral("flash.bin"));
        QFile file(flash);
        if (file.open(QIODevice::WriteOnly))
            file.write(reinterpret_cast<const char*>(image.data()), static_cast<qint64>(image.size()));
        file.close();
        simArgs += {QStringLiteral("--firmware"), flash};
    }
    QProcess sim;
    sim.start(QStringLiteral(VK6SIM_EXECUTABLE), simArgs);
    sim.waitForReadyRead(5000);  // the slave path is printed once the link is there

    Figures f;
    WriterSettings settings;
    settings.block.portNumber = kCom;
    settings.block.newBitRate = c.rate;
    settings.main.resetWaitMs = c.resetWaitMs;
    settings.main.skipIfCurrent = c.current;
    settings.main.verifyReadback = c.readback;
    settings.main.autoBitRate = c.rate == kAuto;
    settings.main.proveFixedBitRate = c.proveLink;
    CountingClock clock;
    QuietHost host;
    NullLog log;
    NullUi ui;
    {
        auto timed = std::make_unique<TimedPort>(clock);
        TimedPort* port = timed.get();
        TFlashWrRXCont controller(&log, settings, host, std::move(timed), clock, DefaultKeySettings());
        controller.Log().SetDebugDisplay(false);
        controller.ImageLoadEmbedded(image);
        const double cpuBefore = CpuSeconds();
        QElapsedTimer wall;
        wall.start();
        const UpdateOutcome outcome =
            UpdateRun(controller, settings, ui,
                      [&](const QString& text, bool force) { AppendLogLine(&log, false, text, force); });
        f.ok = outcome.ok;
        f.bootRate = outcome.bitRate;
        f.wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
        f.cpuMs = (CpuSeconds() - cpuBefore) * 1000.0;
        f.pausesMs = static_cast<double>(clock.slept);
        f.turnaroundMs = static_cast<double>(port->turnaroundNs) / 1e6;
        f.turnarounds = port->turnarounds;
    }
    sim.terminate();
    sim.waitForFinished(5000);
    QFile file(report);
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
        f.wireMs = json.value(QStringLiteral("wire_time_ms")).toDouble();
        f.deviceMs = json.value(QStringLiteral("device_busy_ms")).toDouble();
    }
    f.sim = ReadSimTurnaround(report);
    return f;
}

struct HostFigures {
    bool ok = false;
    QString own;  // the host's own line
    double wallMs = 0, cpuMs = 0;
    SimTurnaround sim;
};

// vk6bench_minimal_host against a module waiting in its boot program (blank flash).
HostFigures RunMinimalHost(int32_t rate, int pages) {
    HostFigures h;
    QTemporaryDir dir;
    const QString report = QDir(dir.path()).filePath(QStringLiteral("report.json"));
    const QString blank = QDir(dir.path()).filePath(QStringLiteral("blank.bin"));
    QFile file(blank);
    if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(256, '\xFF'));
    file.close();
    QProcess sim;
    sim.start(QStringLiteral(VK6SIM_EXECUTABLE),
              {QStringLiteral("--report"), report, QStringLiteral("--firmware"), blank});
    if (!sim.waitForReadyRead(5000)) return h;
    const QString slave = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QProcess host;
    host.start(QStringLiteral(VK6BENCH_MINIMAL_HOST_EXECUTABLE),
               {slave, QString::number(rate), QString::number(pages)});
    host.waitForFinished(300000);
    h.ok = host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0;
    const QStringList words = QString::fromLocal8Bit(host.readAllStandardOutput()).split(QLatin1Char(' '));
    for (qsizetype i = 0; i + 1 < words.size(); i += 2) {
        if (words[i] == QLatin1String("wall_ms")) h.wallMs = words[i + 1].toDouble();
        if (words[i] == QLatin1String("cpu_ms")) h.cpuMs = words[i + 1].toDouble();
        if (words[i] == QLatin1String("turnaround_us")) h.own = words[i + 1].trimmed();
    }
    if (!h.ok) std::fprintf(stderr, "%s", host.readAllStandardError().constData());
    sim.terminate();
    sim.waitForFinished(5000);
    h.sim = ReadSimTurnaround(report);
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const auto sample = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionNew);
    auto full = sample;
    for (size_t i = 0; i < 0x3C000; ++i)
        if (full[i] == 0xFF)
            full[i] = static_cast<uint8_t>(i * 7 + 1);  // every page below the boot area non-blank
    const QStringList latency1{QStringLiteral("--adapter-latency-ms"), QStringLiteral("1")};
    const QStringList latency16{QStringLiteral("--adapter-latency-ms"), QStringLiteral("16")};
    std::vector<Case> cases = {
        {"sample", &sample, 115200, {}}, {"sample", &sample, 1000000, {}}, {"auto", &sample, kAuto, {}}};
    if (!quick) {
        cases.push_back({"sample", &sample, 500000, {}});
        cases.push_back({"all pages", &full, 115200, {}});
        cases.push_back({"all pages", &full, 500000, {}});
        cases.push_back({"all pages", &full, 1000000, {}});
        cases.push_back({"all auto", &full, kAuto, {}});
        // The automatic rate against a module that refuses 1000000: one error response, then 500000.
        cases.push_back(
            {"auto cap", &sample, kAuto, {QStringLiteral("--max-bit-rate"), QStringLiteral("500000")}});
        // A USB serial adapter's latency timer, charged to every reply.
        cases.push_back({"usb 1ms", &sample, 115200, latency1});
        cases.push_back({"usb 16ms", &sample, 115200, latency16});
        cases.push_back({"usb 1ms", &sample, 500000, latency1});
        cases.push_back({"usb 16ms", &sample, 500000, latency16});
    }
    // Every written page read back after the CRC and the sum: the cost of --verify readback per rate.
    for (const int32_t rate : {115200, 500000, 1000000})
        if (!quick || rate != 500000) cases.push_back({"readback", &sample, rate, {}, false, 300, true});
    // The link proof's burst before the erase, against the same rates without it above.
    for (const int32_t rate : {115200, 1000000})
        cases.push_back({"proven", &sample, rate, {}, false, 300, false, true});
    // An up-to-date module with the window's default reset wait: only checked and restarted.
    cases.push_back({"current", &sample, 115200, {}, true, 1000});
    std::printf("%-10s %8s %4s %10s %10s %10s %10s %7s %9s %6s %28s %9s\n", "image", "rate", "ok", "wall ms",
                "wire ms", "device ms", "pauses ms", "ratio", "cpu ms", "cpu %",
                "sim turnaround us med/mean/p99", "tool us");
    for (const auto& c : cases) {
        const Figures f = RunOnce(c);
        const double needed = f.wireMs + f.deviceMs + f.pausesMs;
        // An automatic run shows the rate it settled on.
        std::printf("%-10s %8d %4s %10.1f %10.1f %10.1f %10.1f %7.3f %9.1f %6.2f %28s %9.1f\n", c.label,
                    c.rate == kAuto ? f.bootRate : c.rate, f.ok ? "OK" : "NG", f.wallMs, f.wireMs, f.deviceMs,
                    f.pausesMs, needed > 0 ? f.wallMs / needed : 0, f.cpuMs,
                    f.wallMs > 0 ? 100.0 * f.cpuMs / f.wallMs : 0, qPrintable(TurnaroundText(f.sim)),
                    f.turnarounds > 0 ? f.turnaroundMs * 1000.0 / static_cast<double>(f.turnarounds) : 0);
        std::fflush(stdout);
    }

    std::printf("\n%-12s %8s %4s %6s %10s %6s %28s %9s\n", "minimal host", "rate", "ok", "pages", "wall ms",
                "cpu %", "sim turnaround us med/mean/p99", "own us");
    const int pages = quick ? 100 : 300;
    for (const int32_t rate : {115200, 500000, 1000000}) {
        if (quick && rate == 500000) continue;
        const HostFigures h = RunMinimalHost(rate, pages);
        std::printf("%-12s %8d %4s %6d %10.1f %6.2f %28s %9s\n", "", rate, h.ok ? "OK" : "NG", pages,
                    h.wallMs, h.wallMs > 0 ? 100.0 * h.cpuMs / h.wallMs : 0,
                    qPrintable(TurnaroundText(h.sim)), qPrintable(h.own));
        std::fflush(stdout);
    }
    return 0;
}
