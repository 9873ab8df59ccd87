// --log-file: one JSON line per module per run, appended, with what a production line needs to trace a
// module and never a code or key.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "tests/cli/cli_rig.h"
#include "writer/key_settings.h"

using namespace clitest;

namespace {

QList<QJsonObject> AuditLines(const QString& path, QStringList* raw) {
    QFile file(path);
    QList<QJsonObject> lines;
    if (!file.open(QIODevice::ReadOnly)) return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        raw->append(QString::fromUtf8(line));
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.constData();
        lines.append(doc.object());
    }
    return lines;
}

}  // namespace

TEST(CliAuditLog, AGoodASkippedAndAFailedRunEachAddOneLine) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(3);
    ASSERT_TRUE(sim.Started());
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("audit/vk6.jsonl"));  // the folder is made
    const QStringList update = QStringList{QStringLiteral("update")} + FastUpdateArgs() +
                               QStringList{"--port", "COM3", "--skip-if-current", "--log-file", log};

    EXPECT_EQ(rig.Run(update).exitCode, 0);  // the older sample: written
    EXPECT_EQ(rig.Run(update).exitCode, 0);  // now current: skipped
    sim.PowerCycle({QStringLiteral("--wrong-crc")});
    // A module whose checksum never matches: the skip check finds it different, the verify fails.
    EXPECT_EQ(rig.Run(update).exitCode, 1);

    QStringList raw;
    const QList<QJsonObject> lines = AuditLines(log, &raw);
    ASSERT_EQ(lines.size(), 3);
    const struct {
        const char* result;
        bool skipped;
        const char* versionBefore;
    } expected[] = {{"OK", false, "V1.01.000"}, {"OK", true, "V1.02.000"}, {"NG", false, "V1.02.000"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject& a = lines[i];
        EXPECT_EQ(a[QStringLiteral("result")].toString(), QLatin1String(expected[i].result));
        EXPECT_EQ(a[QStringLiteral("skipped")].toBool(), expected[i].skipped);
        EXPECT_EQ(a[QStringLiteral("rom_version_before")].toString(),
                  QLatin1String(expected[i].versionBefore));
        EXPECT_EQ(a[QStringLiteral("port")].toString(), QStringLiteral("COM3"));
        EXPECT_EQ(a[QStringLiteral("module")].toString(), QStringLiteral("M517H9"));
        EXPECT_EQ(a[QStringLiteral("cpu")].toString(), QStringLiteral("RX231"));
        EXPECT_EQ(a[QStringLiteral("rom_size")].toString(), QStringLiteral("256K"));
        EXPECT_EQ(a[QStringLiteral("image")].toString(), QStringLiteral("embedded"));
        EXPECT_EQ(a[QStringLiteral("bit_rate")].toInt(), 115200);
        EXPECT_TRUE(a[QStringLiteral("time")].toString().endsWith(QLatin1Char('Z')));
        EXPECT_FALSE(a[QStringLiteral("tool_version")].toString().isEmpty());
        EXPECT_FALSE(a[QStringLiteral("host")].toString().isEmpty());
        EXPECT_GE(a[QStringLiteral("duration_ms")].toInteger(), 0);
    }
    EXPECT_EQ(lines[0][QStringLiteral("rom_version_after")].toString(), QStringLiteral("V1.02.000"));
    EXPECT_EQ(lines[2][QStringLiteral("failure_reason")].toString(), QStringLiteral("crc-mismatch"));
    EXPECT_EQ(lines[2][QStringLiteral("failed_step")].toString(), QStringLiteral("verify"));

    // No code or key in any form.
    const KeySettings keys = DefaultKeySettings();
    const auto text = [](const auto& bytes) {
        return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<qsizetype>(bytes.size()));
    };
    for (const QString& line : raw)
        for (const QString& secret :
             {text(keys.programModeCode), text(keys.primaryIdCode), text(keys.alternateIdCode),
              QString::fromLatin1(
                  QByteArray(reinterpret_cast<const char*>(keys.diagnosticIdCode.data()), 16).toHex())})
            EXPECT_FALSE(line.contains(secret, Qt::CaseInsensitive)) << line.toStdString();
}

TEST(CliAuditLog, AFileThatCannotBeWrittenIsSaidButLeavesTheResult) {
    CliRig rig;
    ASSERT_TRUE(rig.AddSim(2).Started());
    const CliRun run = rig.Run(QStringList{QStringLiteral("update")} + FastUpdateArgs() +
                               QStringList{"--port", "COM2", "--log-file", "/proc/vk6-audit.jsonl"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("the audit line for COM2 was not written to /proc/vk6-audit.jsonl"))
        << run.err.constData();
}
