/*
 * Asks first about the audit log, then about the EEPROM backup folder, and stops at the first
 * problem; a path this run would not use is not asked about.
 */
#include "cli/output_paths.h"

#include "services/audit_log.h"
#include "writer/reader/eeprom_procedures.h"

PathProblem OutputPathProblem(const CliOptions& options) {
    if (!options.logFile.isEmpty()) {
        if (QString problem = AuditLogFileProblem(options.logFile); !problem.isEmpty())
            return {options.logFile, problem};
    }
    // update and station restore after the update; the eeprom command's restore saves first as well.
    const bool updates = options.command == Command::Update || options.command == Command::Station;
    // The exact match leaves out restore-from, and restoreEeprom counts only with update or
    // station.
    const bool backs =
        (updates && options.restoreEeprom) ||
        (options.command == Command::Eeprom && options.eepromAction == QLatin1String("restore"));
    if (backs) {
        // Resolved here so that a problem names the actual folder, not an empty path.
        const QString folder =
            options.backupDir.isEmpty() ? eeprom::DefaultBackupDirectory() : options.backupDir;
        if (QString problem = eeprom::BackupDirectoryProblem(folder); !problem.isEmpty())
            return {folder, problem};
    }
    return {};
}
