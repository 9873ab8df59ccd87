// The files a run writes besides its output (the --log-file audit trail, the EEPROM backup folder) are
// checked before any port opens: a path that cannot be written refuses the run with its reason and exit
// status 2, and the module gets nothing (a flashed module must not be left unrecorded, or without the
// EEPROM restore that was asked for).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/cli/cli_rig.h"

using namespace clitest;

namespace {

struct PathCase {
    const char* name;
    QStringList command;  // the command and its switches
    const char* option;   // the option that names the path
    const char* path;     // %1: a scratch folder
    const char* reason;   // in the message and the JSON's error, after the path
    bool asNobody = false;
};

QString InScratch(const char* text, const QString& scratch) {
    return QString::fromUtf8(text).replace(QStringLiteral("%1"), scratch);
}

TEST(CliOutputPaths, AnUnusablePathRefusesTheRunBeforeAnyPortOpens) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // A folder the user nobody may pass through, with a file in it nobody may write.
    QFile::setPermissions(scratch.path(),
                          QFile::permissions(scratch.path()) | QFile::ExeOther | QFile::ReadOther);
    const QString locked = scratch.filePath(QStringLiteral("locked.jsonl"));
    QFile lockedFile(locked);
    ASSERT_TRUE(lockedFile.open(QIODevice::WriteOnly));
    lockedFile.close();
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const QString plainFile = scratch.filePath(QStringLiteral("plain"));
    QFile plain(plainFile);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    const PathCase cases[] = {
        {"LogFileIsADirectory", {"update"}, "--log-file", "%1", "Is a directory"},
        {"LogFileFolderMissing",
         {"update"},
         "--log-file",
         "%1/no/vk6.jsonl",
         "the folder %1/no does not exist"},
        {"LogFileUnderAFile", {"update"}, "--log-file", "%1/plain/vk6.jsonl", "Not a directory"},
        {"LogFileNotWritable", {"update"}, "--log-file", "%1/locked.jsonl", "Permission denied", true},
        {"StationLogFile", {"station"}, "--log-file", "%1/no/vk6.jsonl", "the folder %1/no does not exist"},
        {"BackupFolderCannotBeMade",
         {"update", "--restore-eeprom"},
         "--backup-dir",
         "/proc/vk6-backups",
         "the folder cannot be made in /proc"},
        {"BackupFolderIsAFile",
         {"update", "--restore-eeprom"},
         "--backup-dir",
         "%1/plain",
         "is not a folder"},
        {"StationBackupFolder",
         {"station", "--restore-eeprom"},
         "--backup-dir",
         "/proc/vk6-backups",
         "the folder cannot be made in /proc"},
        {"EepromRestoreBackupFolder",
         {"eeprom", "restore"},
         "--backup-dir",
         "/proc/vk6-backups",
         "the folder cannot be made in /proc"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        CliRig rig;
        SimProcess& sim = rig.AddSim(4);
        ASSERT_TRUE(sim.Started());
        const QString path = InScratch(c.path, scratch.path());
        const QStringList args =
            c.command + QStringList{QString::fromLatin1(c.option), path, "--port", "COM4", "--json"} +
            FastUpdateArgs();
        const CliRun run = c.asNobody ? rig.Start(args, {}, true)->Finish() : rig.Run(args);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        const QString error = path + QStringLiteral(": ") + InScratch(c.reason, scratch.path());
        EXPECT_TRUE(run.err.contains(error.toUtf8())) << run.err.toStdString();
        EXPECT_EQ(run.Json()[QStringLiteral("error")].toString(), error);
        EXPECT_EQ(run.Json()[QStringLiteral("exit_code")].toInt(), 2);
        EXPECT_EQ(sim.Stop()[QStringLiteral("frames")].toInt(), 0) << "the module was spoken to";
    }
    EXPECT_FALSE(QFileInfo::exists(scratch.filePath(QStringLiteral("no")))) << "a mistyped folder was made";
}

// The check makes what the run would make anyway: a new trail file, a new backup folder.
TEST(CliOutputPaths, ANewFileAndANewBackupFolderAreFine) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(4);
    ASSERT_TRUE(sim.Started());
    QTemporaryDir scratch;
    const QString log = scratch.filePath(QStringLiteral("vk6.jsonl"));
    const QString backups = scratch.filePath(QStringLiteral("backups/line-7"));
    const CliRun run = rig.Run(QStringList{"update", "--port", "COM4", "--restore-eeprom", "--backup-dir",
                                           backups, "--log-file", log} +
                               FastUpdateArgs());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QDir(backups).entryList(QDir::Files).size(), 1);
    QFile trail(log);
    ASSERT_TRUE(trail.open(QIODevice::ReadOnly));
    EXPECT_EQ(trail.readAll().count('\n'), 1);
    EXPECT_EQ(sim.Stop()[QStringLiteral("rom_version")].toString(), QStringLiteral("V1.02.000"));
}

}  // namespace
