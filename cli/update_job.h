// One module from start to end, as the window does it: import (--image), startup connection and readiness
// check, then the update command. Runs on the calling thread.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "cli/console.h"
#include "cli/options.h"
#include "cli/port_plan.h"
#include "cli/progress_bar.h"
#include "services/audit_log.h"
#include "writer/detail_text.h"
#include "writer/key_settings.h"
#include "writer/retry_count.h"

class Session;
class TFlashWrRXCont;

struct StepOutcome {
    QString name;
    bool ok = false;
};

struct UpdateJobResult {
    QString port;    // the port as given with --port, else "COMn" of the module found (empty: none)
    QString device;  // what the port stands for
    int32_t speed = 0;
    bool ok = false;
    bool skipped = false;  // the module already held the image: nothing erased or written
    QString module;        // the name the R/W gave (empty: none answered)
    QString cpu;           // the CPU kind and ROM size the run was set for
    QString romSize;
    int32_t bitRate = 0;  // the boot program's bit rate after matching
    int exitCode = 1;
    QString failedStep;               // the first step that failed
    std::optional<int> failureStage;  // 0-4 when the update itself failed
    QString romVersionBefore;         // empty: not read
    QString romVersionAfter;
    uint16_t imageCrc = 0;
    QString imageSha256;  // of the bytes written: ROM start through the CRC end
    QString imageSource;  // "embedded" or the file
    uint64_t imageBytesFromFile = 0;
    QString imageBase;  // what the rest of the image is: "embedded", "erased" or "previous file"
    // Why it was not OK: a refusal before any port opened ("image-blank", "image-range", ...), the module not
    // found or not supported, a stop, or the link failure the run met ("timeout", "error-response", ...).
    QString failureReason;
    QString failureDetail;  // its words
    uint64_t bytesSent = 0;
    uint64_t bytesReceived = 0;
    int pagesWritten = 0;
    int64_t elapsedMs = 0;
    std::vector<StepOutcome> steps;
    QStringList bootProgramPorts;  // scanned ports whose module answers only in its boot program
    QString error;                 // why the job could not start (exit status 2)

    QString moduleState;  // ModuleStateToken of where the run left the module (empty: never reached)
    int stopSignal = 0;   // the signal that asked the job to stop (0: none came while it ran)
    // The signal came when the run could no longer stop (in the verify or after it: a verified image is
    // always started, a begun EEPROM restore finished): the run went to its end and its result stands.
    bool stopTooLate = false;
    QString stateText;  // after a stop: the module's state in words
    QString recovery;   // after a stop: the command that brings the module back (empty: none needed)

    // Every retry the job made on a damaged line (the scan's and the update's), by cause.
    RetryCount retries;

    AuditRecord audit;   // the module's --log-file line, made as the run ends (with --log-file only)
    QString auditError;  // why the module's --log-file line could not be written (empty: it was, or none)
};

struct ConnectOutcome {
    int found = 0;
    bool ready = false;
    QString romVersion;  // as the probe read it
};

// Why the scan and the readiness check left the R/W not ready: the link's own failure where one was seen
// (a port that did not open, a model name that never came), else what the check concluded ("not-found",
// "unsupported-module").
struct FailureReason {
    QString token;
    DetailText detail;  // English in the JSON report, in the language in force on the reason line
};
FailureReason NotReadyReason(const TFlashWrRXCont& c, bool found);

// The startup connection on one port (empty: every listed port) and the readiness check.
ConnectOutcome ConnectReader(Session& session, const QString& portText, bool reWriteMode);

// The ports every listed-port scan walks, in its order.
QStringList ListedPorts(Session& session);

// What the image (the embedded one, or --image imported into the session) allows, judged before any port
// opens; the refusal's log line is written.
struct ImageVerdict {
    enum class Kind { Usable, Unreadable, Refused };
    Kind kind = Kind::Usable;
    QString token;                   // Refused: the failure token ("image-blank", ...)
    QString detail;                  // Unreadable: the error; Refused: the reason, naming the file
    std::optional<bool> importStep;  // the result of the "image" step, when --image ran one
};
ImageVerdict JudgeImage(Session& session, const CliOptions& options);

// The job writes `image` (prepared_image.h), read and judged once for the whole run.
struct PreparedImage;
UpdateJobResult RunUpdateJob(const CliOptions& options, const KeySettings& keys, Console& console,
                             ProgressSlot& progress, const std::optional<PlannedPort>& port,
                             const QString& prefix, const PreparedImage& image);
