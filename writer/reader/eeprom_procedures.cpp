// The main window's EEPROM procedures, built on the maintenance commands.
#include "writer/reader/eeprom_procedures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <vector>

#include "writer/flash_wr_rx_cont.h"
#include "writer/hex_dump.h"
#include "writer/reader/reader_maintenance.h"

namespace eeprom {

// Moves the module's two EEPROM blocks between the module, a text file and memory, and puts them
// back around an initialisation. RestoreEeprom reads both blocks, saves them through WriteBackup
// and hands them to WriteBackEeprom, which initialises, patches in the bytes the initialisation
// decides, writes and reads back. A restore from a file enters at the same second half, after
// ParseBackupText has rebuilt the blocks and BackupIsThisModules has compared the factory data.
// Block index i belongs to word i / 2 + 1, so bytes 50 and 51 are word 26. The functions that talk
// to the module stop at the first failed step.
bool DecidedByInitialisation(size_t byte) {
    return (byte >= 50 && byte <= 51) || (byte >= 62 && byte <= 63) || (byte >= 78 && byte <= 123);
}

// Both saved blocks take the same bytes at the same offsets; what lies outside these ranges keeps
// its saved value. Without this, the write-back would put the old values over what the
// initialisation has just set, and the read-back check would still pass.
void TakeInitialisedBytes(const Block& afterInit, Block* factory, Block* all) {
    for (size_t i = 0; i < kBlockBytes; ++i) {
        if (!DecidedByInitialisation(i)) continue;
        (*factory)[i] = afterInit[i];
        (*all)[i] = afterInit[i];
    }
}

std::optional<size_t> FactoryDifference(const Block& a, const Block& b) {
    for (size_t i = 0; i < kBlockBytes; ++i)
        if (!DecidedByInitialisation(i) && a[i] != b[i]) return i;
    return std::nullopt;
}

// A value outside the range goes to 250, not to the nearer limit: 199 and 301 both give 250, while
// 200 and 300 are kept.
uint16_t ClampReferencePower(uint16_t value) {
    return (value < 200 || value > 300) ? 250 : value;
}

// WriteBackup inserts its number four characters before the end, so the name has to keep a
// four-character extension such as ".txt".
QString BackupFileName(const QDateTime& when) {
    return QStringLiteral("vk6-eeprom-%1.txt").arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

// ParseBackupText finds a block by the start of its heading line and takes the bytes from the one
// line after it. A change to the headings or to the layout of the dump has to be made there as
// well.
QString BackupText(const Block& factory, const Block& all, const QDateTime& when) {
    return QStringLiteral("VK6 R/W EEPROM before initialisation, %1\n").arg(when.toString(Qt::ISODate)) +
           QStringLiteral("FactoryData (kind 254) words 1-62:\n") +
           HexDump(QString(), factory.data(), factory.size()) + QStringLiteral("\n") +
           QStringLiteral("AllEepromData (kind 255) words 1-62:\n") +
           HexDump(QString(), all.data(), all.size()) + QStringLiteral("\n");
}

QString DefaultBackupDirectory() {
    // Qt returns an empty string when it knows no such location; BackupDirectoryProblem reports
    // that case.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString BackupDirectoryProblem(const QString& directory) {
    if (directory.isEmpty())
        return QStringLiteral("no folder for the backup (the user's data directory is unknown)");
    const QFileInfo info(directory);
    if (info.exists() && !info.isDir()) return QStringLiteral("is not a folder");
    if (!QDir().mkpath(directory)) {
        // QDir says no more: name the nearest folder that is there, where it could not be made.
        QString nearest = info.absoluteFilePath();
        // Climbs one parent at a time until a folder exists: for /a/b/c with only /a present it
        // ends at /a. A root is its own parent, so the second condition ends the loop even when
        // the root itself is missing.
        while (!QFileInfo(nearest).isDir() && QFileInfo(nearest).absolutePath() != nearest)
            nearest = QFileInfo(nearest).absolutePath();
        return QStringLiteral("the folder cannot be made in %1").arg(QDir::toNativeSeparators(nearest));
    }
    // The backup is a new file in it: make one and take it away again.
    QTemporaryFile probe(QDir(directory).filePath(QStringLiteral(".vk6-backup-check-XXXXXX")));
    // The temporary file removes itself when the function returns, so a successful check leaves no
    // file behind, though a folder made above stays.
    if (!probe.open()) return QStringLiteral("no file can be made in it (%1)").arg(probe.errorString());
    return {};
}

std::optional<BackupBlocks> ParseBackupText(const QString& text, QString* error) {
    struct Section {
        const char* head;
        // A pointer to member lets one loop fill either block, whichever heading comes first in
        // the text.
        Block BackupBlocks::*block;
        bool seen = false;
    };
    Section sections[] = {{"FactoryData (kind 254)", &BackupBlocks::factory},
                          {"AllEepromData (kind 255)", &BackupBlocks::all}};
    BackupBlocks blocks;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        for (Section& section : sections) {
            // Lines that start with neither heading, such as the title line and the byte lines
            // themselves, are passed over.
            if (!lines[i].startsWith(QLatin1String(section.head))) continue;
            const QString name = QString::fromLatin1(section.head);
            if (section.seen) {
                *error = name + QStringLiteral(" is given twice");
                return std::nullopt;
            }
            // Trimming also drops the carriage return of a file with Windows line ends. A heading
            // on the last line gives an empty list, which the count below refuses as 0 bytes.
            const QStringList bytes = i + 1 < lines.size()
                                          ? lines[i + 1].trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                          : QStringList{};
            if (static_cast<size_t>(bytes.size()) != kBlockBytes) {
                *error =
                    QStringLiteral("%1: %2 bytes instead of %3").arg(name).arg(bytes.size()).arg(kBlockBytes);
                return std::nullopt;
            }
            for (size_t k = 0; k < kBlockBytes; ++k) {
                bool ok = false;
                const QString& digits = bytes[static_cast<qsizetype>(k)];
                const uint value = digits.toUInt(&ok, 16);
                // The length test refuses forms that toUInt would take, such as "F" or "00F"; a
                // byte is exactly two digits, as in "0F".
                if (!ok || digits.size() != 2 || value > 0xFF) {
                    *error = QStringLiteral("%1: '%2' is not a byte").arg(name, digits);
                    return std::nullopt;
                }
                (blocks.*(section.block))[k] = static_cast<uint8_t>(value);
            }
            section.seen = true;
        }
    }
    // The blocks are handed out only when both headings were seen, so a zero-filled block can't
    // pass for saved data.
    for (const Section& section : sections)
        if (!section.seen) {
            *error = QString::fromLatin1(section.head) + QStringLiteral(" is missing: not an EEPROM backup");
            return std::nullopt;
        }
    return blocks;
}

}  // namespace eeprom

namespace {

using eeprom::Block;

// Fills the block only after a reply of the exact size, so on failure the caller's block keeps
// what it held.
bool ReadBlock(TFlashWrRXCont& rw, uint8_t kind, Block* block) {
    std::vector<uint8_t> bytes;
    if (!rw.Reader().EepromRead(kind, eeprom::kBlockStartWord, eeprom::kBlockWords, &bytes)) return false;
    if (bytes.size() != block->size()) return false;
    std::copy(bytes.begin(), bytes.end(), block->begin());
    return true;
}

// Sends `count` bytes of the block as words, low byte first: 0x34, 0x12 becomes 0x1234. `from`
// moves only the source; the write starts at kBlockStartWord of the given kind whatever `from` is.
// `count` must be even and from + count must stay within the block.
bool WriteBytes(TFlashWrRXCont& rw, uint8_t kind, const Block& block, size_t from, size_t count) {
    std::vector<uint16_t> words(count / 2);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>(block[from + 2 * i] | (block[from + 2 * i + 1] << 8));
    return rw.Reader().EepromWrite(kind, eeprom::kBlockStartWord, words) != 0;
}

// One new file per run; a second run within the same second gets a numbered name.
QString WriteBackup(const QString& directory, const Block& factory, const Block& all) {
    // One time serves both the file name and the heading inside the file, so the two agree.
    const QDateTime now = QDateTime::currentDateTime();
    if (!QDir().mkpath(directory)) return {};
    const QString base = eeprom::BackupFileName(now);
    for (int attempt = 1; attempt < 100; ++attempt) {
        QString name = base;
        // The second attempt turns "...-120000.txt" into "...-120000-2.txt"; the last possible
        // name ends in "-99".
        if (attempt > 1) name.insert(name.size() - 4, QStringLiteral("-%1").arg(attempt));
        QFile file(QDir(directory).filePath(name));
        // NewOnly makes the open fail on an existing file, so an earlier backup is not
        // overwritten. A name already taken leads to the next number, while another cause, such as
        // a missing permission, ends the search.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text)) {
            if (file.exists()) continue;
            return {};
        }
        const QByteArray text = eeprom::BackupText(factory, all, now).toUtf8();
        // A short write or a failed flush removes the file, so that no partial backup is left to
        // be mistaken for a whole one. The empty name returned tells RestoreEeprom to stop before
        // the initialisation.
        if (file.write(text) != text.size() || !file.flush()) {
            file.close();
            file.remove();
            return {};
        }
        return file.fileName();
    }
    return {};
}

}  // namespace

int ReadPowerValues(TFlashWrRXCont& rw, const MainLogFn& mainLog) {
    if (!rw.Reader().TXON_OFF_CMD(1)) return 0;
    const uint8_t data[] = {0x84, 0x00};
    size_t length = 15;
    std::vector<uint8_t> kept;  // reply bytes 3 to 14
    if (!rw.Reader().PassThroughCmd(0x4F, data, &length, &kept)) return 0;
    // The values come low byte first: 0x2C, 0x01 gives 44 + 256 = 300. `kept` starts at reply byte
    // 3, so kept[3] is reply byte 6.
    const uint16_t power = static_cast<uint16_t>(kept[3] + 256 * kept[4]);
    mainLog(QStringLiteral("POWER       : ") + QString::number(power), false);
    const uint16_t reference = static_cast<uint16_t>(kept[5] + 256 * kept[6]);
    mainLog(QStringLiteral("REF POWER   : ") + QString::number(reference), false);
    // The log shows the value as read, but the clamped one is stored: a reading of 0 is logged as
    // 0 and written as 250. The write also happens when the value needed no change.
    const uint16_t stored[] = {eeprom::ClampReferencePower(reference)};
    return rw.Reader().EepromWrite(eeprom::kAllEepromData, eeprom::kReferencePowerWord, stored);
}

int RestoreEeprom(TFlashWrRXCont& rw, const MainLogFn& mainLog, const QString& backupDir) {
    Block factory{};
    Block all{};
    // Both reads come before the first change to the module, so a failure here leaves the EEPROM
    // as it was.
    if (!ReadBlock(rw, eeprom::kFactoryData, &factory)) return 0;
    if (!ReadBlock(rw, eeprom::kAllEepromData, &all)) return 0;

    // Nothing undoes a failure after the initialisation: the saved blocks go to a file first, and without
    // that file the EEPROM is not touched.
    const QString backup = WriteBackup(backupDir, factory, all);
    if (backup.isEmpty()) {
        mainLog(QStringLiteral("EEPROM BACKUP : NG ") + QDir::toNativeSeparators(backupDir), true);
        rw.Link().NoteFailure(
            LinkFailureKind::StepFailed,
            DetailText(QT_TRANSLATE_NOOP("LinkFailure", "EEPROMのバックアップを %1 に書き込めませんでした"))
                .Arg(QDir::toNativeSeparators(backupDir)));
        return 0;
    }
    // Always shown: it is what `eeprom restore-from` needs should the write-back fail or be cut off.
    mainLog(QStringLiteral("EEPROM BACKUP : ") + QDir::toNativeSeparators(backup), true);
    return WriteBackEeprom(rw, factory, all);
}

// The blocks are taken by value because the initialised bytes are patched into them; the caller's
// blocks stay as saved. Once EepromInit has been sent, a return of 0 can leave the EEPROM
// initialised or partly rewritten, so callers must hold a backup before calling.
int WriteBackEeprom(TFlashWrRXCont& rw, Block factory, Block all) {
    Block after{};
    if (!rw.Reader().EepromInit(false, rw.MainSettings().main.scanModeInit)) return 0;
    if (!ReadBlock(rw, eeprom::kFactoryData, &after)) return 0;
    eeprom::TakeInitialisedBytes(after, &factory, &all);
    // The factory block goes out under kAllEepromData, and the area writes below then send the
    // `all` block. The checks at the end expect the first back as kFactoryData and the second as
    // kAllEepromData, so keep this order.
    if (!WriteBytes(rw, eeprom::kAllEepromData, factory, 0, eeprom::kBlockBytes)) return 0;
    struct Area {
        uint8_t kind;
        size_t from;
        size_t count;
    };
    // The areas join without gap or overlap: bytes 0-39, 40-59, 60-75 and 76-123, together the 124
    // bytes of a block.
    constexpr Area kAreas[] = {{0, 0, 40}, {1, 40, 20}, {2, 60, 16}, {3, 76, 48}};
    for (const Area& area : kAreas)
        if (!WriteBytes(rw, area.kind, all, area.from, area.count)) return 0;
    // Reuses `after` as its read buffer, which is possible because the initialised bytes were
    // taken from it before the writes.
    const auto readsBack = [&rw, &after](uint8_t kind, const Block& written) {
        if (!ReadBlock(rw, kind, &after)) return false;
        if (after == written) return true;
        rw.Link().NoteFailure(
            LinkFailureKind::WrongAnswer,
            DetailText(QT_TRANSLATE_NOOP("LinkFailure", "EEPROMから書き込んだ内容が読み出せません")));
        return false;
    };
    if (!readsBack(eeprom::kFactoryData, factory)) return 0;
    if (!readsBack(eeprom::kAllEepromData, all)) return 0;
    return 1;
}

namespace {
QString Outcome(int result) {
    return result ? QStringLiteral(" : OK") : QStringLiteral(" : NG");
}
}  // namespace

int RunGetPowerCommand(TFlashWrRXCont& rw, const MainLogFn& mainLog) {
    const int result = ReadPowerValues(rw, mainLog);
    mainLog(QStringLiteral("Set PowerRef") + Outcome(result), true);
    return result;
}

int RunEepromInitCommand(TFlashWrRXCont& rw, const MainLogFn& mainLog) {
    // Unlike the restore, this saves nothing beforehand and writes nothing back, and it passes
    // false where WriteBackEeprom passes the scan-mode setting.
    const int result = rw.Reader().EepromInit(false, false);
    mainLog(QStringLiteral("TxInitEEPROM") + Outcome(result), true);
    return result;
}

int RunFactoryDataReadCommand(TFlashWrRXCont& rw, const MainLogFn& mainLog) {
    Block block{};
    if (ReadBlock(rw, eeprom::kFactoryData, &block)) {
        mainLog(QStringLiteral("EEPROM_FACTALLDATA : OK"), true);
        mainLog(HexDump(QString(), block.data(), block.size()), true);
        return 1;
    }
    mainLog(QStringLiteral("EEPROM_FACTALLDATA : NG"), true);
    return 0;
}

int RunRestoreEepromCommand(TFlashWrRXCont& rw, const MainLogFn& mainLog, const QString& backupDir) {
    const int result = RestoreEeprom(rw, mainLog, backupDir);
    mainLog(Outcome(result), true);
    return result;
}

namespace {

// Whether the backup was taken from this module: its factory data are the module's. Another module's data
// would overwrite this one's settings, and nothing brings them back.
bool BackupIsThisModules(TFlashWrRXCont& rw, const eeprom::BackupBlocks& backup) {
    Block factory{};
    // A failed read counts as no match, so nothing is written to a module that could not be
    // compared.
    if (!ReadBlock(rw, eeprom::kFactoryData, &factory)) return false;
    // Bytes the initialisation decides are left out, since they may differ within one module. A
    // difference at byte 10 is reported as word 10 / 2 + 1 = 6.
    const std::optional<size_t> at = eeprom::FactoryDifference(backup.factory, factory);
    if (!at) return true;
    rw.Link().NoteFailure(
        LinkFailureKind::BackupMismatch,
        DetailText(QT_TRANSLATE_NOOP("LinkFailure",
                                     "バックアップの工場データがモジュールのものとバイト %1 で異なります "
                                     "(ワード %2: バックアップ 0x%3、モジュール 0x%4)。別のモジュールの"
                                     "バックアップです。何も書き込んでいません"))
            .Arg(*at)
            .Arg(*at / 2 + eeprom::kBlockStartWord)
            .Arg(HexDigits(backup.factory[*at], 2))
            .Arg(HexDigits(factory[*at], 2)));
    return false;
}

}  // namespace

int RunRestoreFromBackupCommand(TFlashWrRXCont& rw, const MainLogFn& mainLog,
                                const eeprom::BackupBlocks& backup) {
    // WriteBackEeprom makes no backup of its own; here the file the blocks came from is the copy
    // to return to.
    const int result = BackupIsThisModules(rw, backup) ? WriteBackEeprom(rw, backup.factory, backup.all) : 0;
    mainLog(Outcome(result), true);
    return result;
}
