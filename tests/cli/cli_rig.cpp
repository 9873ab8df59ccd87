#include "cli_rig.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QThread>

#include "child_environment.h"

namespace clitest {

namespace {

QStringList Lines(const QByteArray& bytes) {
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

QStringList CliRun::OutLines() const {
    return Lines(out);
}

QStringList CliRun::ErrLines() const {
    return Lines(err);
}

QJsonObject CliRun::Json() const {
    return QJsonDocument::fromJson(out.trimmed()).object();
}

QString ControlCharacters(const QByteArray& bytes) {
    QStringList found;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F)
            found.append(QStringLiteral("0x%1 at %2").arg(c, 2, 16, QLatin1Char('0')).arg(i));
    }
    return found.join(QStringLiteral(", "));
}

SimProcess::SimProcess(const QString& comDir, int com, const QStringList& extraArgs, bool timed) {
    reportPath_ = QDir(dir_.path()).filePath(QStringLiteral("report.json"));
    QStringList args = {QStringLiteral("--com"),    QString::number(com),
                        QStringLiteral("--state"),  QDir(dir_.path()).filePath(QStringLiteral("state")),
                        QStringLiteral("--report"), reportPath_};
    if (!timed) args << QStringLiteral("--no-wire-timing");
    args << extraArgs;
    process_.setProcessEnvironment(CleanChildEnvironment(comDir));
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(QStringLiteral(VK6SIM_EXECUTABLE), args);
    if (!process_.waitForStarted(5000)) return;
    // The slave path comes once the pty and the link are ready.
    QDeadlineTimer deadline(10000);
    while (!process_.canReadLine() && !deadline.hasExpired() && process_.state() == QProcess::Running)
        process_.waitForReadyRead(100);
    if (!process_.canReadLine()) return;
    const QString path = QString::fromUtf8(process_.readLine()).trimmed();
    const QString link = QDir(comDir).filePath(QStringLiteral("COM%1").arg(com));
    while (!QFileInfo::exists(link) && !deadline.hasExpired()) QThread::msleep(10);
    if (QFileInfo::exists(link)) slavePath_ = path;
}

SimProcess::~SimProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(2000);
    }
}

QByteArray SimProcess::Flash() const {
    QFile flash(QDir(dir_.path()).filePath(QStringLiteral("state/flash.bin")));
    if (!flash.open(QIODevice::ReadOnly)) return {};
    return flash.readAll();
}

QJsonObject SimProcess::Stop() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();  // SIGTERM: the report is written on the way out
        process_.waitForFinished(5000);
    }
    QFile report(reportPath_);
    if (!report.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(report.readAll()).object();
}

CliRig::CliRig() = default;

SimProcess& CliRig::AddSim(int com, const QStringList& extraArgs, bool timed) {
    sims_.push_back(std::make_unique<SimProcess>(comDir_.path(), com, extraArgs, timed));
    return *sims_.back();
}

CliRun CliRig::Run(const QStringList& args, const QStringList& extraEnvironment, int timeoutMs) const {
    QProcess process;
    QProcessEnvironment env = CleanChildEnvironment(comDir_.path());
    for (const QString& pair : extraEnvironment) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        env.insert(pair.left(eq), pair.mid(eq + 1));
    }
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VK6CLI_EXECUTABLE), args);
    CliRun run;
    if (!process.waitForStarted(5000)) return run;
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(2000);
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

QStringList FastUpdateArgs() {
    return {QStringLiteral("--reset-wait"), QStringLiteral("50")};
}

}  // namespace clitest
