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

// A tool process that runs while the test watches its output and sends it signals.
class CliChild {
  public:
    CliChild(const QString& comDir, const QStringList& args, const QStringList& extraEnvironment = {});
    ~CliChild();
    CliChild(const CliChild&) = delete;
    CliChild& operator=(const CliChild&) = delete;

    // Waits until stdout (or stderr) holds the text; false when the process ended or time ran out first.
    bool WaitForOutput(const QString& text, int timeoutMs = 60000);
    void Signal(int signal);
    // Waits for the end and returns what the run printed (stdout as far as it was read).
    CliRun Finish(int timeoutMs = 120000);

  private:
    void ReadAvailable();

    QProcess process_;
    CliRun run_;
};

class CliRig {
  public:
    CliRig();
    QString ComDir() const { return comDir_.path(); }

    // A simulator on COM<com>; extra arguments are vk6sim options (faults).
    SimProcess& AddSim(int com, const QStringList& extraArgs = {}, bool timed = false);
    // Runs the tool with the private COM directory and the build's default codes.
    CliRun Run(const QStringList& args, const QStringList& extraEnvironment = {},
               int timeoutMs = 120000) const;

  private:
    QTemporaryDir comDir_;
    std::vector<std::unique_ptr<SimProcess>> sims_;
};

// The options every update of the tests uses: the simulator restarts at once without wire timing.
QStringList FastUpdateArgs();

}  // namespace clitest
