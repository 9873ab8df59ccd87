// The advice after a failed update in the command-line tool's own terms: the command to type where the
// window speaks of its check box and of starting the program again.
#pragma once

#include <QString>
#include <QStringList>

#include "writer/update/update_run.h"

struct AdviceCommands {
    QString rewrite;  // the update again in re-write mode, on this module's port
    QString again;    // the same update once more
    QString scan;     // a scan of this module's port
};

// arguments: the command line as given (without the program name); port: this module's port as the
// user gave it (or as the scan found it).
AdviceCommands AdviceCommandsFor(const QStringList& arguments, const QString& port);

// An empty command is not named (the one given would only fail the same way): the line says what to change.
// A port that another program holds has its own advice, whatever the stage.
QStringList CliFailureAdvice(FailureStage stage, const AdviceCommands& commands,
                             const LinkFailure& failure = {});
