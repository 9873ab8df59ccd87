// Runs vk6update-cli against the simulated R/W's COM link and collects what it printed.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include "tests/support/child_environment.h"

struct CliRun {
    bool finished = false;
    int exitCode = -1;
    QString out;  // stdout: the log, or the JSON object with --json
    QString err;  // stderr: messages, and the log with --json
    QJsonObject json;
};

// `env` is added to the clean environment; the run is killed after boundMs (a hang guard).
inline CliRun RunCli(const QString& comDir, const QStringList& args, const QProcessEnvironment& env = {},
                     int boundMs = 120000) {
    QProcess cli;
    QProcessEnvironment full = CleanChildEnvironment(comDir);
    full.insert(env);
    cli.setProcessEnvironment(full);
    cli.start(QStringLiteral(VK6_CLI), args);
    CliRun run;
    if (!cli.waitForStarted(5000)) return run;
    run.finished = cli.waitForFinished(boundMs);
    if (!run.finished) {
        cli.kill();
        cli.waitForFinished();
    }
    run.exitCode = cli.exitCode();
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    run.err = QString::fromUtf8(cli.readAllStandardError());
    run.json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    return run;
}
