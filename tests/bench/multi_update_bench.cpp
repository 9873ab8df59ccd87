// Several modules at once with vk6update-cli: four simulated modules with wire timing on updated by one
// command, against one module alone. Each module has its own wire, so four should take about the time of
// one: the ratio printed is wall(4) / wall(1).
//
//   vk6bench_multi_update [--modules N] [--bitrate BPS]
//
// The runs use re-write mode (the update itself, no probe), the default reset wait and the default new
// bit rate unless given.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kFirstCom = 21;

class PacedModule {
  public:
    PacedModule(const QString& comDir, int com) {
        report_ = QDir(dir_.path()).filePath(QStringLiteral("report.json"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VK6_COM_DIR"), comDir);
        process_.setProcessEnvironment(env);
        process_.start(
            QStringLiteral(VK6SIM_EXECUTABLE),
            {QStringLiteral("--com"), QString::number(com), QStringLiteral("--state"),
             QDir(dir_.path()).filePath(QStringLiteral("state")), QStringLiteral("--report"), report_});
        process_.waitForReadyRead(10000);  // the slave path: the link is there
    }
    ~PacedModule() {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    // Wire and device time of everything so far (SIGUSR1 writes the report without stopping).
    double BusyMs() {
        QProcess::execute(QStringLiteral("kill"),
                          {QStringLiteral("-USR1"), QString::number(process_.processId())});
        QThread::msleep(200);
        QFile file(report_);
        if (!file.open(QIODevice::ReadOnly)) return 0;
        const QJsonObject r = QJsonDocument::fromJson(file.readAll()).object();
        return r[QStringLiteral("wire_time_ms")].toDouble() + r[QStringLiteral("device_busy_ms")].toDouble();
    }

  private:
    QTemporaryDir dir_;
    QProcess process_;
    QString report_;
};

struct Run {
    double wallSeconds = 0;
    int exitCode = -1;
    QJsonObject json;
};

Run Update(const QString& comDir, int modules, const QString& bitrate) {
    QStringList args = {QStringLiteral("update"),  QStringLiteral("--rewrite"), QStringLiteral("--json"),
                        QStringLiteral("--quiet"), QStringLiteral("--bitrate"), bitrate};
    for (int i = 0; i < modules; ++i)
        args << QStringLiteral("--port") << QStringLiteral("COM%1").arg(kFirstCom + i);
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VK6_COM_DIR"), comDir);
    cli.setProcessEnvironment(env);
    QElapsedTimer wall;
    wall.start();
    cli.start(QStringLiteral(VK6CLI_EXECUTABLE), args);
    cli.waitForFinished(600000);
    Run run;
    run.wallSeconds = static_cast<double>(wall.elapsed()) / 1000.0;
    run.exitCode = cli.exitCode();
    run.json = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int modules = 4;
    QString bitrate = QStringLiteral("115200");
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--modules")) modules = args[i + 1].toInt();
        if (args[i] == QLatin1String("--bitrate")) bitrate = args[i + 1];
    }
    QTemporaryDir comDir;
    std::vector<std::unique_ptr<PacedModule>> sims;
    for (int i = 0; i < modules; ++i)
        sims.push_back(std::make_unique<PacedModule>(comDir.path(), kFirstCom + i));

    const double busyBefore = sims.front()->BusyMs();
    const Run one = Update(comDir.path(), 1, bitrate);
    const double busyOne = sims.front()->BusyMs() - busyBefore;
    const Run all = Update(comDir.path(), modules, bitrate);

    std::printf("new bit rate %s bit/s, wire timing on\n", qPrintable(bitrate));
    std::printf("1 module : %7.2f s wall (exit %d), module busy %.2f s (wire + device)\n", one.wallSeconds,
                one.exitCode, busyOne / 1000.0);
    std::printf("%d modules: %7.2f s wall (exit %d)\n", modules, all.wallSeconds, all.exitCode);
    for (const auto& m : all.json[QStringLiteral("modules")].toArray()) {
        const QJsonObject o = m.toObject();
        std::printf("  %s %s %.2f s\n", qPrintable(o[QStringLiteral("port")].toString()),
                    qPrintable(o[QStringLiteral("result")].toString()),
                    o[QStringLiteral("elapsed_ms")].toDouble() / 1000.0);
    }
    std::printf("ratio %d/1: %.2f (1.00: the modules never wait for each other)\n", modules,
                all.wallSeconds / one.wallSeconds);
    return one.exitCode == 0 && all.exitCode == 0 ? 0 : 1;
}
