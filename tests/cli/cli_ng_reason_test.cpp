// Every command that talks to the R/W says why it is NG, as update does: the log's last line
// ("原因: ...", in the language of the run) and failure_reason / failure_detail (English) in the JSON.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/cli/cli_rig.h"
#include "writer/reader/eeprom_procedures.h"

using namespace clitest;

namespace {

struct NgCase {
    const char* name;
    QStringList simArgs;
    QStringList args;  // besides --json; %1: a backup file of this module
    const char* reason;
    const char* detail;  // a part of failure_detail
    const char* shown;   // a part of the log's reason line (Japanese by default)
};

// A backup in the form `eeprom restore` writes (its bytes are no module's).
QString WriteSomeBackup(const QTemporaryDir& dir) {
    eeprom::Block factory{};
    eeprom::Block all{};
    const QString path = dir.filePath(QStringLiteral("backup.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(eeprom::BackupText(factory, all, QDateTime::currentDateTime()).toUtf8());
    return path;
}

TEST(CliNgReason, EveryCommandOnThePortSaysWhy) {
    QTemporaryDir dir;
    const QString backup = WriteSomeBackup(dir);
    ASSERT_FALSE(backup.isEmpty());
    const QStringList silent = {"--silent"};
    const NgCase cases[] = {
        {"RomVersionWrongSpeed",
         {},
         {"rom-version", "--speed", "38400"},
         "timeout",
         "no reply to ROM version information within",
         "ＲＯＭのバージョン情報 の応答が"},
        {"RomVersionNoPort", {}, {"rom-version", "--port", "COM9"}, "port-open", "COM9", "COM9 ("},
        {"EepromPower", silent, {"eeprom", "power"}, "timeout", "TXON_OFF_CMD", "TXON_OFF_CMD の応答が"},
        {"EepromInit",
         {"--refuse-eeprom-init"},
         {"eeprom", "init"},
         "refused",
         "EEPROM_INIT_CMD",
         "EEPROM_INIT_CMD にステータス"},
        {"EepromFactoryRead",
         silent,
         {"eeprom", "factory-read"},
         "timeout",
         "Read Factory Init Data",
         "Read Factory Init Data RX の応答が"},
        {"EepromRestore",
         {"--refuse-eeprom-init"},
         {"eeprom", "restore"},
         "refused",
         "EEPROM_INIT_CMD",
         "EEPROM_INIT_CMD にステータス"},
        {"EepromRestoreFrom",
         silent,
         {"eeprom", "restore-from", "%1"},
         "timeout",
         "Read Factory Init Data",
         "Read Factory Init Data RX の応答が"},
        {"BootItem", {}, {"boot", "bitrate"}, "timeout", "bit-rate matching", "ビットレート合わせ込みの応答"},
        {"BootEnter",
         {"--reject-program-code"},
         {"boot", "--enter-boot", "status"},
         "refused",
         "program-mode",
         "プログラムモードのコードが拒否されました"},
    };
    for (const NgCase& c : cases) {
        SCOPED_TRACE(c.name);
        CliRig rig;
        ASSERT_TRUE(rig.AddSim(5, c.simArgs).Started());
        QStringList args;
        for (const QString& arg : c.args) args.append(QString(arg).replace(QStringLiteral("%1"), backup));
        if (!args.contains(QStringLiteral("--port"))) args += {"--port", "COM5"};
        args += {"--backup-dir", dir.path(), "--reset-wait", "50", "--json"};
        if (args.first() != QLatin1String("eeprom"))
            args.remove(args.indexOf(QStringLiteral("--backup-dir")), 2);
        const CliRun run = rig.Run(args);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        const QJsonObject json = run.Json();
        EXPECT_EQ(json[QStringLiteral("result")].toString(), QStringLiteral("NG"));
        EXPECT_EQ(json[QStringLiteral("failure_reason")].toString(), QLatin1String(c.reason));
        const QString detail = json[QStringLiteral("failure_detail")].toString();
        EXPECT_TRUE(detail.contains(QString::fromUtf8(c.detail))) << detail.toStdString();
        EXPECT_FALSE(detail.contains(QRegularExpression(QStringLiteral("[^\\x00-\\x7F]"))))
            << "for scripts: " << detail.toStdString();
        // The log says it too, on its last line, without --debug, in the run's language.
        const QStringList lines = run.ErrLines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().startsWith(QStringLiteral("原因: "))) << run.err.toStdString();
        EXPECT_TRUE(lines.last().contains(QString::fromUtf8(c.shown))) << run.err.toStdString();
    }
}

TEST(CliNgReason, AnOkCarriesNoReason) {
    CliRig rig;
    ASSERT_TRUE(rig.AddSim(5).Started());
    const CliRun run = rig.Run({"rom-version", "--port", "COM5", "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.Json()[QStringLiteral("failure_reason")].isNull());
    EXPECT_TRUE(run.Json()[QStringLiteral("failure_detail")].isNull());
}

}  // namespace
