#include "cli/prepared_image.h"

#include "cli/progress_bar.h"
#include "cli/session.h"

PreparedImage PrepareImage(const CliOptions& options, const KeySettings& keys, Console& console) {
    ProgressSlot slot;
    Session session(options, keys, console, slot, {}, QString());
    PreparedImage image;
    image.verdict = JudgeImage(session, options);
    const TFlashWrRXCont& c = session.Controller();
    image.bytes = c.FirmwareImage;
    image.present = c.ImagePresent;
    image.layout = c.FirmwareLayout;
    image.origin = c.FirmwareOrigin;
    image.importBase = c.LastImportBase;
    image.importedBytes = c.ImportedBytes;
    return image;
}

void UsePreparedImage(TFlashWrRXCont& c, const PreparedImage& image) {
    c.FirmwareImage = image.bytes;
    c.ImagePresent = image.present;
    c.FirmwareLayout = image.layout;
    c.FirmwareOrigin = image.origin;
    c.LastImportBase = image.importBase;
    c.ImportedBytes = image.importedBytes;
}
