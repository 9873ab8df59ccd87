// Load soak: whole updates with vk6update-cli against paced simulated modules while stress-ng keeps every
// core and the disk busy. No fault is injected, so every NG is the tool (or the simulator) losing to a busy
// machine. Each round starts fresh modules (the older firmware), runs one vk6update-cli process per module
// at the same time, then compares every module's flash with the image byte for byte.
//
//   vk6bench_load_soak [--updates N] [--modules M] [--bitrate BPS] [--no-stress] [--sim PATH] [--cli PATH]
//
// --sim and --cli run copies of the programs, so that the tree can be rebuilt while a long soak runs.
//
// Prints OK, NG, "NG with good flash", "OK with wrong flash" and, for every NG, its step, reason and what
// the module saw (incomplete or unknown frames, lost bytes). Exit status 1 when any NG or wrong flash.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "sim/sample_firmware.h"

namespace {

constexpr int kFirstCom = 41;
QString simProgram = QStringLiteral(VK6SIM_EXECUTABLE);
QString cliProgram = QStringLiteral(VK6CLI_EXECUTABLE);
constexpr uint32_t kCrcEnd = 0xFFFFC000u;  // the verify's CRC covers the ROM below the top 16 KB

class PacedModule {
  public:
    PacedModule(const QString& comDir, int com) : com_(com) {
        report_ = QDir(dir_.path()).filePath(QStringLiteral("report.json"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VK6_COM_DIR"), comDir);
        process_.setProcessEnvironment(env);
        process_.start(simProgram, {QStringLiteral("--com"), QString::number(com), QStringLiteral("--state"),
                                    StateDir(), QStringLiteral("--report"), report_});
        process_.waitForReadyRead(30000);  // the slave path: the link is there
    }
    ~PacedModule() { Stop(); }

    // Stops the module; its report and state files are complete afterwards.
    void Stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        process_.waitForFinished(30000);
    }
    QString Port() const { return QStringLiteral("COM%1").arg(com_); }
    QJsonObject Report() const {
        QFile file(report_);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    QByteArray Flash() const {
        QFile file(QDir(StateDir()).filePath(QStringLiteral("flash.bin")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

  private:
    QString StateDir() const { return QDir(dir_.path()).filePath(QStringLiteral("state")); }

    int com_;
    QTemporaryDir dir_;
    QProcess process_;
    QString report_;
};

bool FlashHoldsImage(const QByteArray& flash, const std::vector<uint8_t>& image) {
    // Both hold the ROM from its start up to 0xFFFFFFFF; compare what the verify covers.
    const auto romStart = static_cast<uint32_t>(0x100000000ull - static_cast<uint64_t>(flash.size()));
    if (flash.isEmpty() || static_cast<size_t>(flash.size()) != image.size()) return false;
    const size_t covered = kCrcEnd - romStart;
    return std::equal(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(covered),
                      reinterpret_cast<const uint8_t*>(flash.constData()));
}

struct Tally {
    int updates = 0, ok = 0, ng = 0, ngFlashGood = 0, okWrongFlash = 0;
    qint64 longestMs = 0, totalMs = 0;
};

// What the module saw of a run, in a few words: the frames it could not take and the bytes it lost.
QString ModuleSaw(const QJsonObject& report) {
    const QJsonObject commands = report[QStringLiteral("commands")].toObject();
    const QJsonObject discarded = report[QStringLiteral("discarded")].toObject();
    QStringList seen;
    for (const char* name : {"Incomplete", "Noise"}) {
        const int n = discarded[QLatin1String(name)].toInt();
        if (n) seen << QStringLiteral("%1 %2").arg(n).arg(QLatin1String(name));
    }
    if (const int n = commands[QStringLiteral("Unknown")].toInt())
        seen << QStringLiteral("%1 Unknown").arg(n);
    const int lost = report[QStringLiteral("bytes_lost")].toInt();
    if (lost) seen << QStringLiteral("%1 bytes lost").arg(lost);
    const QJsonObject fired = report[QStringLiteral("faults_fired")].toObject();
    for (auto it = fired.begin(); it != fired.end(); ++it) seen << QStringLiteral("fault %1").arg(it.key());
    return seen.isEmpty() ? QStringLiteral("nothing unusual") : seen.join(QStringLiteral(", "));
}

QString Reason(const QJsonObject& json) {
    QStringList parts;
    for (const char* key : {"failed_step", "failure_reason", "failure_detail", "error"}) {
        const QString text = json[QLatin1String(key)].toString();
        if (!text.isEmpty()) parts << text;
    }
    return parts.isEmpty() ? QStringLiteral("(no reason given)") : parts.join(QStringLiteral(" / "));
}

double LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return file.readAll().split(' ').value(0).toDouble();
}

void RunRound(const QString& comDir, int modules, const QString& bitrate, const std::vector<uint8_t>& image,
              Tally& tally) {
    std::vector<std::unique_ptr<PacedModule>> sims;
    for (int i = 0; i < modules; ++i) sims.push_back(std::make_unique<PacedModule>(comDir, kFirstCom + i));
    std::vector<std::unique_ptr<QProcess>> clis;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VK6_COM_DIR"), comDir);
    for (const auto& sim : sims) {
        auto cli = std::make_unique<QProcess>();
        cli->setProcessEnvironment(env);
        cli->start(cliProgram, {QStringLiteral("update"), QStringLiteral("--json"), QStringLiteral("--quiet"),
                                QStringLiteral("--bitrate"), bitrate, QStringLiteral("--port"), sim->Port()});
        clis.push_back(std::move(cli));
    }
    for (size_t i = 0; i < clis.size(); ++i) {
        clis[i]->waitForFinished(600000);
        sims[i]->Stop();
        const QJsonObject json = QJsonDocument::fromJson(clis[i]->readAllStandardOutput()).object();
        const bool ok = clis[i]->exitStatus() == QProcess::NormalExit && clis[i]->exitCode() == 0 &&
                        json[QStringLiteral("result")].toString() == QLatin1String("OK");
        const bool flashGood = FlashHoldsImage(sims[i]->Flash(), image);
        const qint64 ms = json[QStringLiteral("elapsed_ms")].toInteger();
        ++tally.updates;
        tally.totalMs += ms;
        tally.longestMs = std::max(tally.longestMs, ms);
        if (ok) {
            ++tally.ok;
            if (!flashGood) {
                ++tally.okWrongFlash;
                std::printf("  update %d: OK WITH WRONG FLASH (module saw: %s)\n", tally.updates,
                            qPrintable(ModuleSaw(sims[i]->Report())));
            }
            continue;
        }
        ++tally.ng;
        if (flashGood) ++tally.ngFlashGood;
        std::printf("  update %d: NG%s after %.1f s, exit %d: %s; module saw: %s\n", tally.updates,
                    flashGood ? " with good flash" : "", static_cast<double>(ms) / 1000.0,
                    clis[i]->exitCode(), qPrintable(Reason(json)), qPrintable(ModuleSaw(sims[i]->Report())));
        const QByteArray err = clis[i]->readAllStandardError().trimmed();
        if (!err.isEmpty()) std::printf("    stderr: %s\n", err.right(400).replace('\n', " | ").constData());
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int updates = 200;
    int modules = 5;
    bool stress = true;
    QString bitrate = QStringLiteral("115200");
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString value = i + 1 < args.size() ? args[i + 1] : QString();
        if (args[i] == QLatin1String("--updates")) updates = value.toInt();
        if (args[i] == QLatin1String("--modules")) modules = std::max(1, value.toInt());
        if (args[i] == QLatin1String("--bitrate")) bitrate = value;
        if (args[i] == QLatin1String("--no-stress")) stress = false;
        if (args[i] == QLatin1String("--sim")) simProgram = value;
        if (args[i] == QLatin1String("--cli")) cliProgram = value;
    }

    QProcess load;
    if (stress) {
        const QString stressNg = QStandardPaths::findExecutable(QStringLiteral("stress-ng"));
        if (stressNg.isEmpty()) {
            std::fprintf(stderr,
                         "stress-ng not found (scripts/setup-debian.sh installs it); or --no-stress\n");
            return 2;
        }
        // Every core at full load, plus disk writes with syncs: the build-machine case.
        load.start(stressNg, {QStringLiteral("--cpu"), QStringLiteral("0"), QStringLiteral("--hdd"),
                              QStringLiteral("1"), QStringLiteral("--io"), QStringLiteral("1"),
                              QStringLiteral("--temp-path"), QDir::tempPath(), QStringLiteral("--quiet")});
        if (!load.waitForStarted(10000)) {
            std::fprintf(stderr, "stress-ng did not start\n");
            return 2;
        }
    }

    const std::vector<uint8_t> image = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionNew);
    QTemporaryDir comDir;
    Tally tally;
    double loadSum = 0;
    int rounds = 0;
    QElapsedTimer wall;
    wall.start();
    std::printf("load soak: %d updates, %d modules at once, new bit rate %s, stress-ng %s\n", updates,
                modules, qPrintable(bitrate), stress ? "on (all cores, disk)" : "off");
    while (tally.updates < updates) {
        RunRound(comDir.path(), std::min(modules, updates - tally.updates), bitrate, image, tally);
        loadSum += LoadAverage();
        ++rounds;
    }
    if (stress) {
        load.terminate();
        load.waitForFinished(10000);
    }

    std::printf("updates %d  OK %d  NG %d  NG with good flash %d  OK with wrong flash %d\n", tally.updates,
                tally.ok, tally.ng, tally.ngFlashGood, tally.okWrongFlash);
    std::printf("update time: mean %.1f s, longest %.1f s; load average %.1f; wall %.0f s\n",
                static_cast<double>(tally.totalMs) / 1000.0 / std::max(1, tally.updates),
                static_cast<double>(tally.longestMs) / 1000.0, loadSum / std::max(1, rounds),
                static_cast<double>(wall.elapsed()) / 1000.0);
    return tally.ng == 0 && tally.okWrongFlash == 0 ? 0 : 1;
}
