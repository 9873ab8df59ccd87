// The audit trail: one JSON line per module per update run, appended to a file that several processes may
// share (each line goes out whole, in one write, or not at all). Never a code or a key.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <cstdint>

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
    // Retries on a damaged line, each proven safe: their count and each cause's (by its token).
    int retries = 0;
    QMap<QString, int> retryCauses;
};

// The record as one line of compact JSON, newline included.
QByteArray AuditLine(const AuditRecord& record);

// Appends the line whole or not at all (whole_line_append.h); false with *error when the file cannot be
// opened or written. The file's folder must exist.
bool AppendAuditLine(const QString& path, const QByteArray& line, QString* error);

// Empty when the trail at `path` can be appended to (it is created when missing); else why not. A run
// asks before it changes any module: what it did must not go unrecorded for a mistyped path.
QString AuditLogFileProblem(const QString& path);

// Where the window's audit trail goes unless the user names a file: the user's data directory.
QString DefaultAuditLogFile();

// The machine's name, for the record (the user's: services/user_name.h).
QString CurrentHostName();
