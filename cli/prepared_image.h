// The image of a run, read and judged once before any module's job starts: every module of the run (several
// --port, a station's modules one after the other) gets this copy, whatever happens to the file meanwhile.
#pragma once

#include "cli/console.h"
#include "cli/options.h"
#include "cli/update_job.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/key_settings.h"

struct PreparedImage {
    ImageVerdict verdict;
    TFlashWrRXCont::ImageState image;  // the controller's image as the judgement left it
};

// Imports --image (when given) and judges the image as the update would, with the log lines of that,
// printed once.
PreparedImage PrepareImage(const CliOptions& options, const KeySettings& keys, Console& console);
