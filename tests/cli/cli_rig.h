// vk6update-cli and vk6sim as child processes: a private COMn directory, simulators with faults, runs of
// the tool with their exit status, output and JSON object, and the simulators' reports.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace clitest {

struct CliRun {
    int exitCode = -1;
    bool finished = false;
    QByteArray out;
    QByteArray err;

    QStringList OutLines() const;
    QStringList ErrLines() const;
    // The JSON object on stdout (empty when stdout holds none).
    QJsonObject Json() const;
};

// Control characters other than the line feed in the bytes, as "0xNN at offset" texts (empty: none).
QString ControlCharacters(const QByteArray& bytes);

class SimProcess {
  public:
    // Starts vk6sim on COM<com> in comDir without wire timing (unless timed), with its own state
    // directory, and waits until its link is there.
    SimProcess(const QString& comDir, int com, const QStringList& extraArgs, bool timed = false);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool Started() const { return !slavePath_.isEmpty(); }
    QString SlavePath() const { return slavePath_; }
    // Where the module keeps its flash and EEPROM (flash.bin, eeprom.bin).
    QString StateDir() const;
    // The module's flash as its state file holds it (ROM start to 0xFFFFFFFF); every change is written
    // through at once, so it can be read while the simulator runs.
    QByteArray Flash() const;
    // Ends the simulator and returns its report.
    QJsonObject Stop();
    // A power cycle: the simulator ends and starts again on the same state (flash, EEPROM), with these
    // options instead of the first run's extra ones (its faults). Returns the report of the run that ended.
    QJsonObject PowerCycle(const QStringList& extraArgs = {});

  private:
    void Start(const QStringList& args);

    QTemporaryDir dir_;
    QProcess process_;
    QString comDir_;
    int com_ = 0;
    QStringList baseArgs_;
    QString slavePath_;
    QString reportPath_;
};

// A run of the tool that goes on while the test does other things.
class RunningCli {
  public:
    // asNobody: the tool runs as the unprivileged user nobody (for a test that runs as root).
    // fileSizeLimit (>= 0): no file the tool writes may grow beyond it (ulimit -f; a write across it is
    // cut short, as on a full disk).
    RunningCli(const QProcessEnvironment& environment, const QStringList& args, bool asNobody,
               qint64 fileSizeLimit = -1);
    ~RunningCli();  // a run still going is killed
    RunningCli(const RunningCli&) = delete;
    RunningCli& operator=(const RunningCli&) = delete;

    bool Started() const { return started_; }
    bool Running() const { return process_.state() == QProcess::Running; }
    qint64 Pid() const { return pid_; }
    // Waits until `count` lines of stdout and stderr start with `start`; false when the run ended first or
    // the time ran out.
    bool WaitForLine(const QString& start, int timeoutMs, int count = 1);
    // SIGKILL: the tool gets no chance to clean up.
    void Kill();
    // Any other signal, as a user or the system sends it.
    void Signal(int signal);
    CliRun Finish(int timeoutMs = 120000);

  private:
    QProcess process_;
    QByteArray out_;
    QByteArray err_;
    bool started_ = false;
    qint64 pid_ = 0;
};

class CliRig {
  public:
    CliRig();
    QString ComDir() const { return comDir_.path(); }
    // Where the tool keeps its device locks in this test process (and its children).
    static QString LockDir();

    // A simulator on COM<com>; extra arguments are vk6sim options (faults).
    SimProcess& AddSim(int com, const QStringList& extraArgs = {}, bool timed = false);
    // Runs the tool with the private COM directory and the build's default codes.
    CliRun Run(const QStringList& args, const QStringList& extraEnvironment = {},
               int timeoutMs = 120000) const;
    // The same, left running.
    std::unique_ptr<RunningCli> Start(const QStringList& args, const QStringList& extraEnvironment = {},
                                      bool asNobody = false, qint64 fileSizeLimit = -1) const;

  private:
    QTemporaryDir comDir_;
    std::vector<std::unique_ptr<SimProcess>> sims_;
};

// The options every update of the tests uses: the simulator restarts at once without wire timing.
QStringList FastUpdateArgs();

// The steps of the tool's JSON report, by name, in the order they ran.
QStringList StepNames(const QJsonObject& json);
// How many frames of the command `name` the simulator's report counts.
int Commands(const QJsonObject& report, const char* name);
// The erase and programming frames the simulator's report counts: 0 when nothing was erased or written.
int EraseAndProgramFrames(const QJsonObject& report);

}  // namespace clitest
