// The one JSON object of --json: what a script needs to know of the run.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <vector>

#include "cli/console.h"
#include "cli/update_job.h"

// "OK" / "NG" as the result window shows them.
QString ResultText(bool ok);

// Fields of one module's update: port, device, speed, result, exit_code, failed_step, failure_stage,
// rom_version_before/after, image_crc, image, image_bytes_from_file, image_base, failure_reason and
// failure_detail (a refusal before any port opened), bytes_sent, bytes_received, pages_written, elapsed_ms,
// retries and retry_causes, steps, boot_program_ports, audit_error (a --log-file line not written).
QJsonObject UpdateJobJson(const UpdateJobResult& result);
// One module: its fields at the top level; several: "modules" with one object each.
QJsonObject UpdateCommandJson(const std::vector<UpdateJobResult>& results, bool severalPorts, int exitCode);

// The head every object starts with.
QJsonObject CommandJson(const QString& command, bool ok, int exitCode);
QByteArray JsonText(const QJsonObject& object);

// The status a command ends with: its own, but 128 + n after a signal for a command other than update and
// station, and 1 instead of 0 when output was lost.
int FinalExitCode(const QString& command, int exitCode, bool outputLost);
// The end of every command: with --json its object goes out (to stderr when stdout cannot take it); the
// exit status is the one the object carries, set to FinalExitCode first.
int Report(Console& console, bool json, QJsonObject object);
// A file named on the command line that cannot be used: "FILE: reason" on stderr and as the object's
// "error"; the object (exit status 2) carries the command's other fields.
int RefuseFile(Console& console, bool json, QJsonObject object, const QString& file, const QString& reason);
