/*
 * Starts the simulator and the tool as child processes and collects what they leave behind. Both
 * get an environment built around the same temporary COM directory, which is how a COM number
 * given to the tool leads to a simulator's pty. A simulator is usable once its constructor has
 * seen the link, and its report is read after it has ended. A tool run goes through Start and
 * Finish, with WaitForLine and signals possible in between; output drained while waiting is kept
 * and joined to the rest in Finish.
 */
#include "tests/cli/cli_rig.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QThread>
#include <csignal>

#include "tests/support/child_environment.h"

namespace clitest {

namespace {

// Serves as both user and group number when a run drops its rights.
constexpr uid_t kNobody = 65534;

// Drops just the one empty piece after a final line feed: "a\n\n" gives "a" and "", and empty
// input gives no lines. An unfinished last line is kept.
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

// Output that is not exactly one JSON object, such as one with log lines around it, gives an empty
// object.
QJsonObject CliRun::Json() const {
    return QJsonDocument::fromJson(out.trimmed()).object();
}

QString ControlCharacters(const QByteArray& bytes) {
    QStringList found;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Without the unsigned cast, UTF-8 bytes from 0x80 up could be negative and count as
        // control characters. "ab\r\n" gives "0x0d at 2".
        const auto c = static_cast<unsigned char>(bytes[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F)
            found.append(QStringLiteral("0x%1 at %2").arg(c, 2, 16, QLatin1Char('0')).arg(i));
    }
    return found.join(QStringLiteral(", "));
}

SimProcess::SimProcess(const QString& comDir, int com, const QStringList& extraArgs, bool timed)
    : comDir_(comDir), com_(com) {
    reportPath_ = QDir(dir_.path()).filePath(QStringLiteral("report.json"));
    // Kept for PowerCycle, which must start again with the same state directory and report path.
    baseArgs_ = {QStringLiteral("--com"),    QString::number(com),
                 QStringLiteral("--state"),  QDir(dir_.path()).filePath(QStringLiteral("state")),
                 QStringLiteral("--report"), reportPath_};
    if (!timed) baseArgs_ << QStringLiteral("--no-wire-timing");
    Start(baseArgs_ + extraArgs);
}

void SimProcess::Start(const QStringList& args) {
    // Started() goes by this path, so it stays empty until the simulator is ready, also after a
    // power cycle that fails.
    slavePath_.clear();
    process_.setProcessEnvironment(CleanChildEnvironment(comDir_));
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(QStringLiteral(VK6SIM_EXECUTABLE), args);
    if (!process_.waitForStarted(5000)) return;
    // The slave path comes once the pty and the link are ready.
    QDeadlineTimer deadline(10000);
    // Short waits let the loop notice an early exit. The link check below shares the same ten
    // seconds.
    while (!process_.canReadLine() && !deadline.hasExpired() && process_.state() == QProcess::Running)
        process_.waitForReadyRead(100);
    if (!process_.canReadLine()) return;
    const QString path = QString::fromUtf8(process_.readLine()).trimmed();
    const QString link = QDir(comDir_).filePath(QStringLiteral("COM%1").arg(com_));
    while (!QFileInfo::exists(link) && !deadline.hasExpired()) QThread::msleep(10);
    // exists() follows links, so a link whose device is gone does not count as ready.
    if (QFileInfo::exists(link)) slavePath_ = path;
}

QString SimProcess::StateDir() const {
    return QDir(dir_.path()).filePath(QStringLiteral("state"));
}

QJsonObject SimProcess::PowerCycle(const QStringList& extraArgs) {
    // Stop comes first because both runs share one QProcess, state directory and report file.
    const QJsonObject report = Stop();
    Start(baseArgs_ + extraArgs);
    return report;
}

SimProcess::~SimProcess() {
    // Does nothing after Stop() has ended the simulator; otherwise SIGTERM gets five seconds
    // before SIGKILL.
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(2000);
    }
}

QByteArray SimProcess::Flash() const {
    QFile flash(QDir(StateDir()).filePath(QStringLiteral("flash.bin")));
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
    // Held by pointer so that references returned earlier stay valid when the vector grows.
    sims_.push_back(std::make_unique<SimProcess>(comDir_.path(), com, extraArgs, timed));
    return *sims_.back();
}

CliRun CliRig::Run(const QStringList& args, const QStringList& extraEnvironment, int timeoutMs) const {
    return Start(args, extraEnvironment)->Finish(timeoutMs);
}

std::unique_ptr<RunningCli> CliRig::Start(const QStringList& args, const QStringList& extraEnvironment,
                                          bool asNobody, qint64 fileSizeLimit) const {
    QProcessEnvironment env = CleanChildEnvironment(comDir_.path());
    for (const QString& pair : extraEnvironment) {
        // Splits at the first '=', so a value may itself contain one.
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        env.insert(pair.left(eq), pair.mid(eq + 1));
    }
    return std::make_unique<RunningCli>(env, args, asNobody, fileSizeLimit);
}

QString CliRig::LockDir() {
    return qEnvironmentVariable("VK6_LOCK_DIR");
}

RunningCli::RunningCli(const QProcessEnvironment& environment, const QStringList& args, bool asNobody,
                       qint64 fileSizeLimit) {
    process_.setProcessEnvironment(environment);
    if (asNobody || fileSizeLimit >= 0)
        process_.setChildProcessModifier([asNobody, fileSizeLimit] {
            // Runs in the child between fork and exec. The ignored signal, the limit and the user
            // all carry over into the tool.
            if (fileSizeLimit >= 0) {
                // Ignored, the signal leaves the write short and the tool running, as a full disk does.
                ::signal(SIGXFSZ, SIG_IGN);
                // The hard limit is set too, so an unprivileged tool cannot raise it again.
                const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
            }
            // The group goes first, since after setuid the process may no longer change it. On
            // failure the child exits with 3 rather than run the tool with the wrong rights.
            if (asNobody && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(3);
        });
    process_.start(QStringLiteral(VK6CLI_EXECUTABLE), args);
    started_ = process_.waitForStarted(5000);
    if (started_) pid_ = process_.processId();
}

RunningCli::~RunningCli() {
    if (Running()) Kill();
}

bool RunningCli::WaitForLine(const QString& start, int timeoutMs, int count) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        out_ += process_.readAllStandardOutput();
        err_ += process_.readAllStandardError();
        int seen = 0;
        // Counts from zero over everything received so far, so lines printed before the call count
        // too. With count 2, the second match returns.
        for (const QString& line : Lines(out_) + Lines(err_))
            if (line.startsWith(start) && ++seen == count) return true;
        if (!Running() || deadline.hasExpired()) return false;
        // Wakes for stdout; the 100 ms limit bounds how long a line on stderr alone goes
        // unnoticed.
        process_.waitForReadyRead(100);
    }
}

void RunningCli::Signal(int signal) {
    ::kill(static_cast<pid_t>(pid_), signal);
}

void RunningCli::Kill() {
    process_.kill();
    process_.waitForFinished(5000);
}

CliRun RunningCli::Finish(int timeoutMs) {
    CliRun run;
    if (!started_) return run;
    run.finished = process_.waitForFinished(timeoutMs);
    // After a timeout the output so far is still returned, with finished false and exit code -1,
    // as for any run ended by a signal.
    if (!run.finished) Kill();
    run.out = out_ + process_.readAllStandardOutput();
    run.err = err_ + process_.readAllStandardError();
    run.exitCode = process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    return run;
}

QStringList FastUpdateArgs() {
    return {QStringLiteral("--reset-wait"), QStringLiteral("50")};
}

QStringList StepNames(const QJsonObject& json) {
    QStringList names;
    for (const QJsonValue& step : json[QStringLiteral("steps")].toArray())
        names.append(step.toObject()[QStringLiteral("step")].toString());
    return names;
}

int Commands(const QJsonObject& report, const char* name) {
    // A command the report does not list counts as 0.
    return report[QStringLiteral("commands")].toObject()[QLatin1String(name)].toInt();
}

int EraseAndProgramFrames(const QJsonObject& report) {
    int frames = 0;
    // Counts of 1 ErasureSelection, 3 BlockErasure and 8 Program256Bytes add up to 12.
    for (const char* name : {"ErasureSelection", "BlockErasure", "BlockErasureByAddress",
                             "UserAreaProgrammingSelection", "Program256Bytes"})
        frames += Commands(report, name);
    return frames;
}

}  // namespace clitest
