// A file the user gives as the new image (dropped on the window, or --image and `image` of the CLI): the
// import with the log lines both front ends show.
#pragma once

#include <QString>

#include "writer/log_area.h"

class TFlashWrRXCont;

struct FileImportResult {
    enum class Kind { Imported, Failed, Unreadable };
    Kind kind = Kind::Failed;
    QString reason;  // Failed or Unreadable: why, in words for the command line
};

// Logs (forced) "OK: Read ROM Data" and how many bytes came from the file and what the rest of the image
// is, or "NG: Read ROM Data" and why. A file that cannot be read changes and logs nothing: the caller
// reports the reason.
FileImportResult ImportAndLog(TFlashWrRXCont& controller, const QString& path, const MainLogFn& log);
