// The result window's line of facts for an operator doing many modules: which port, and what became of the
// module (updated from which version to which, or left alone because it was already current).
#pragma once

#include <QString>

#include "writer/update/update_run.h"

// `before` is the version the start-up check read (empty in re-write mode), `after` the one read back.
QString ResultFactsText(const QString& portName, const UpdateOutcome& outcome, const QString& before,
                        const QString& after);
