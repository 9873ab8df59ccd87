// The paths a run writes besides its output: the --log-file audit trail and the EEPROM backup folder of
// a restore. They are checked before any port opens: a path found unusable only after the module was
// changed would leave a run unrecorded, or a flashed module whose EEPROM restore cannot even begin.
#pragma once

#include <QString>

#include "cli/options.h"

struct PathProblem {
    QString path;
    QString reason;
    explicit operator bool() const { return !reason.isEmpty(); }
};

// The first path of the command line that cannot be written, with why; none when all can.
PathProblem OutputPathProblem(const CliOptions& options);
