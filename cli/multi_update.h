// The update command: every module in a thread of its own (with its own controller, port and event loop),
// the progress bar drawn by the main thread, and at the end the table and the report.
#pragma once

#include <QStringList>
#include <span>
#include <vector>

#include "cli/console.h"
#include "cli/options.h"
#include "cli/port_plan.h"
#include "cli/update_job.h"
#include "writer/key_settings.h"

// Runs one job per planned port at the same time (one job scanning every port when none is given).
// Every job writes `image`, prepared once for them all.
std::vector<UpdateJobResult> RunUpdateJobs(const CliOptions& options, const KeySettings& keys,
                                           Console& console, const PortPlan& plan,
                                           const PreparedImage& image);

// The table of several modules: port, result, stage, version and time.
QStringList ResultTable(const std::vector<UpdateJobResult>& results);

// The audit trail of --log-file: one line per module that a port was opened for, written as soon as its
// outcome is known. A line that could not be written is said on stderr and noted in the result
// (auditError; exit status at least 1); the module's own result stays as it was.
void WriteAuditLines(const CliOptions& options, std::span<UpdateJobResult> results, Console& console);

// Exit status of the command: 0 only when every module is OK.
int UpdateExitCode(const std::vector<UpdateJobResult>& results);

int RunUpdateCommand(const CliOptions& options, const KeySettings& keys, Console& console,
                     const PortPlan& plan);
