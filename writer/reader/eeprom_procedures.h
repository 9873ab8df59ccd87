// The EEPROM procedures the main window runs on the maintenance commands, and what they share. They log
// through the main window's log (MainLog), never through a widget.
#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "writer/log_area.h"

class TFlashWrRXCont;

namespace eeprom {
// The procedures move the factory data and the all EEPROM data as blocks of 62 words from word 1.
inline constexpr uint8_t kBlockStartWord = 1;
inline constexpr uint8_t kBlockWords = 62;
inline constexpr size_t kBlockBytes = 2 * kBlockWords;
inline constexpr uint8_t kReferencePowerWord = 41;
using Block = std::array<uint8_t, kBlockBytes>;

// Bytes that the initialisation decides (words 26, 32 and 40 to 62, from the running firmware): copied
// from the factory data read after it into both saved blocks.
bool DecidedByInitialisation(size_t byte);
void TakeInitialisedBytes(const Block& afterInit, Block* factory, Block* all);
// The first byte where two factory blocks differ outside what the initialisation decides; nullopt when
// they agree. A module's factory data change nowhere else: a difference means another module's data.
std::optional<size_t> FactoryDifference(const Block& a, const Block& b);
// A reference power outside 200..300 is replaced by 250.
uint16_t ClampReferencePower(uint16_t value);

// The backup of the two saved blocks: its file name for a start time, and its text.
QString BackupFileName(const QDateTime& when);
QString BackupText(const Block& factory, const Block& all, const QDateTime& when);
// The user's data directory of the application.
QString DefaultBackupDirectory();
// Empty when a backup file can be written into `directory` (made when missing, as the restore makes it);
// else why not. Asked before a run changes the module: a restore that cannot save first does nothing.
QString BackupDirectoryProblem(const QString& directory);

// The two blocks of a backup file's text, as BackupText wrote them; std::nullopt with the reason when the
// text is not such a backup (a block missing, not 124 hexadecimal bytes, given twice).
struct BackupBlocks {
    Block factory{};
    Block all{};
};
std::optional<BackupBlocks> ParseBackupText(const QString& text, QString* error);
// A backup file is a few lines: anything larger is not one.
inline constexpr qint64 kMaxBackupFileBytes = 64 * 1024;
}  // namespace eeprom

// Reads the power values and stores the reference power; 1 on success.
int ReadPowerValues(TFlashWrRXCont& rw, const MainLogFn& mainLog);
// Saves the EEPROM (and writes the backup file into backupDir, created when missing), initialises it,
// writes the saved data back and checks it; 1 on success. The scan-mode byte follows the main window's
// setting.
int RestoreEeprom(TFlashWrRXCont& rw, const MainLogFn& mainLog, const QString& backupDir);
// The second half of RestoreEeprom: initialises the EEPROM, writes the saved blocks back (with the bytes
// the initialisation decides) and checks them; 1 on success.
int WriteBackEeprom(TFlashWrRXCont& rw, eeprom::Block factory, eeprom::Block all);

// The settings-menu commands with their result lines; each returns its result (1 on success).
int RunGetPowerCommand(TFlashWrRXCont& rw, const MainLogFn& mainLog);         // MnGetPowerClick
int RunEepromInitCommand(TFlashWrRXCont& rw, const MainLogFn& mainLog);       // MnInitClick
int RunFactoryDataReadCommand(TFlashWrRXCont& rw, const MainLogFn& mainLog);  // MngetInitDataClick
int RunRestoreEepromCommand(TFlashWrRXCont& rw, const MainLogFn& mainLog,
                            const QString& backupDir);  // mnSetFactInitClick
// Writes a backup file's blocks back as the restore does after its backup, with the same result line. A
// backup whose factory data are not the module's is refused before anything is written (the failure
// "backup-mismatch").
int RunRestoreFromBackupCommand(TFlashWrRXCont& rw, const MainLogFn& mainLog,
                                const eeprom::BackupBlocks& backup);
