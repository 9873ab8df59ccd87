// The audit trail: one JSON line per module per update run, appended to a file that several processes may
// share (each line goes out whole, in one write, or not at all). Never a code or a key.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

class TFlashWrRXCont;
struct UpdateOutcome;

struct AuditRecord {
    QDateTime timeUtc;  // when the run ended
    QString toolVersion;
    QString host;
    QString user;
    QString port;       // as the user named it (COMn or a device path)
    QString device;     // the device it stands for
    QString usbSerial;  // empty: not a USB device, or the system does not say
    QString usbIds;     // "vvvv:pppp"
    QString module;     // the module name the R/W gave
    QString cpu;        // RX231, RX630, RX63T
    QString romSize;    // "256K"
    QString romVersionBefore;
    QString romVersionAfter;
    QString image;  // "embedded" or the file
    uint64_t imageBytes = 0;
    uint16_t imageCrc = 0;
    QString imageSha256;
    int32_t bitRate = 0;    // the boot program's bit rate after matching
    QString result;         // "OK" or "NG"
    bool skipped = false;   // up to date: nothing erased or written
    QString failedStep;     // empty for OK
    QString failureReason;  // token
    QString failureDetail;
    int64_t durationMs = 0;
};

// Why a run was not OK, as the record gives it.
struct AuditFailure {
    QString step;    // the first step that failed (empty: none)
    QString reason;  // token
    QString detail;  // in English: scripts read it
};

// What a front end knows of a run that the controller and the outcome do not.
struct AuditRunFacts {
    QDateTime timeUtc;  // when the run ended
    int64_t durationMs = 0;
    QString toolVersion;
    QString port;              // as the user named it
    QString device;            // the device it stands for
    QString romVersionBefore;  // as the front end's start-up check read it (empty: not read)
    QString imageFile;         // empty: the embedded image
    // A fixed rate to name when the run ended before the boot program settled on one (0: none).
    int32_t fixedBitRate = 0;
    // The front end's own account of what went wrong, in place of the outcome's: its first failed step,
    // the link failure's token and English words, or "interrupted" for a stop at a safe point.
    std::optional<AuditFailure> failure;
};

// The record of a run on `controller`: the module, CPU, ROM size, image and version after from the
// controller as the run left it, result and bit rate from `outcome` (an empty one for a run that ended
// before the update), the rest from `facts`; host and user from the system.
AuditRecord MakeAuditRecord(const TFlashWrRXCont& controller, const UpdateOutcome& outcome,
                            const AuditRunFacts& facts);

// The record as one line of compact JSON, newline included.
QByteArray AuditLine(const AuditRecord& record);

// Appends the line whole or not at all (whole_line_append.h); false with *error when the file cannot be
// opened or written. The file's folder must exist.
bool AppendAuditLine(const QString& path, const QByteArray& line, QString* error);

// Empty when the trail at `path` can be appended to (it is created when missing); else why not. A run
// asks before it changes any module: what it did must not go unrecorded for a mistyped path.
QString AuditLogFileProblem(const QString& path);

// The USB serial number and "vvvv:pppp" of a serial device (links followed), where the system knows them.
struct UsbIdentity {
    QString serialNumber;
    QString ids;
};
UsbIdentity UsbIdentityOf(const QString& device);

// The names the record gives a CPU kind ("RX231") and a ROM size index ("256K"); empty when unknown.
QString CpuKindName(int32_t cpuKind);
QString RomSizeLabel(int32_t romSizeIndex);

// Where the window's audit trail goes unless the user names a file: the user's data directory.
QString DefaultAuditLogFile();

// The machine's name, for the record (the user's: writer/user_name.h).
QString CurrentHostName();
