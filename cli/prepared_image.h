// The image of a run, read and judged once before any module's job starts: every module of the run (several
// --port, a station's modules one after the other) gets this copy, whatever happens to the file meanwhile.
#pragma once

#include <cstdint>
#include <vector>

#include "cli/console.h"
#include "cli/options.h"
#include "cli/update_job.h"
#include "writer/image_checks.h"
#include "writer/key_settings.h"

class TFlashWrRXCont;

struct PreparedImage {
    ImageVerdict verdict;
    // The controller's image as the judgement left it.
    std::vector<uint8_t> bytes;
    bool present = false;
    ImageLayout layout;
    ImageOrigin origin = ImageOrigin::Erased;
    ImageOrigin importBase = ImageOrigin::Erased;
    uint64_t importedBytes = 0;
};

// Imports --image (when given) and judges the image as the update would, with the log lines of that,
// printed once.
PreparedImage PrepareImage(const CliOptions& options, const KeySettings& keys, Console& console);

// Puts the prepared image into a job's controller.
void UsePreparedImage(TFlashWrRXCont& controller, const PreparedImage& image);
