// The one JSON object of --json: what a script needs to know of the run.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <vector>

#include "cli/update_job.h"

// "OK" / "NG" as the result window shows them.
QString ResultText(bool ok);

// Fields of one module's update: port, device, speed, result, exit_code, failed_step, failure_stage,
// rom_version_before/after, image_crc, image, image_bytes_from_file, image_base, failure_reason and
// failure_detail (a refusal before any port opened), bytes_sent, bytes_received, pages_written, elapsed_ms,
// steps, boot_program_ports.
QJsonObject UpdateJobJson(const UpdateJobResult& result);
// One module: its fields at the top level; several: "modules" with one object each.
QJsonObject UpdateCommandJson(const std::vector<UpdateJobResult>& results, bool severalPorts, int exitCode);

// The head every object starts with.
QJsonObject CommandJson(const QString& command, bool ok, int exitCode);
QByteArray JsonText(const QJsonObject& object);
