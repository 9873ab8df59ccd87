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
    // The module's flash as its state file holds it (ROM start to 0xFFFFFFFF); every change is written
    // through at once, so it can be read while the simulator runs.
    QByteArray Flash() const;
    // Ends the simulator and returns its report.
    QJsonObject Stop();

  private:
    QTemporaryDir dir_;
    QProcess process_;
    QString slavePath_;
    QString reportPath_;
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
