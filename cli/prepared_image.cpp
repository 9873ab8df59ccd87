/*
 * Judges the image in a session of its own and takes a copy out before that session ends.
 */
#include "cli/prepared_image.h"

#include "cli/progress_bar.h"
#include "cli/session.h"

PreparedImage PrepareImage(const CliOptions& options, const KeySettings& keys, Console& console) {
    ProgressSlot slot;
    Session session(options, keys, console, slot, {}, QString());
    PreparedImage prepared;
    prepared.verdict = JudgeImage(session, options);
    // Taken after the judgement, which may have imported --image into the controller.
    prepared.image = session.Controller().SaveImage();
    return prepared;
}
