// --log-file: one JSON line per module per run, appended, with what a production line needs to trace a
// module and never a code or key; whole lines only, written as each module ends, and a line that could
// not be written is an exit status of 1 with its reason.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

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

// The lines there are so far, without judging them (the file may be read while the tool writes).
QList<QByteArray> AuditLinesQuietly(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

}  // namespace

TEST(CliAuditLog, AGoodASkippedAndAFailedRunEachAddOneLine) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(3);
    ASSERT_TRUE(sim.Started());
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("vk6.jsonl"));  // the file is made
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
    // A clean line needs no retry; the CRC that never matches got its one look at the pages.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lines[i][QStringLiteral("retries")].toInt(-1), 0) << i;
        EXPECT_TRUE(lines[i][QStringLiteral("retry_causes")].toObject().isEmpty()) << i;
    }
    EXPECT_EQ(lines[2][QStringLiteral("retries")].toInt(-1), 1);
    EXPECT_EQ(lines[2][QStringLiteral("retry_causes")].toObject(),
              (QJsonObject{{QStringLiteral("verify-mismatch"), 1}}));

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

// A line the trail does not take: the module's result stands as it was (OK, no failure), the JSON says
// why the line is missing and the status is 1, for update and station alike.
TEST(CliAuditLog, ALineNotWrittenIsExitOneWithItsReasonAndTheResultUnchanged) {
    const struct {
        const char* name;
        bool station;
    } cases[] = {{"update", false}, {"station", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CliRig rig;
        SimProcess& sim = rig.AddSim(2);
        ASSERT_TRUE(sim.Started());
        // /dev/full opens like any file; only its write fails (no space left).
        QStringList args = {
            QString::fromLatin1(c.name), "--port", "COM2", "--log-file", "/dev/full", "--json"};
        args += FastUpdateArgs();
        QJsonObject module;
        CliRun run;
        if (c.station) {
            const auto tool = rig.Start(args);
            ASSERT_TRUE(
                tool->WaitForLine(QStringLiteral("COM2: waiting until the module is taken away"), 60000));
            tool->Signal(SIGINT);
            run = tool->Finish();
            const QStringList lines = run.OutLines();
            ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
            module = QJsonDocument::fromJson(lines[0].toUtf8()).object();
            const QJsonObject summary = QJsonDocument::fromJson(lines[1].toUtf8()).object();
            EXPECT_EQ(summary[QStringLiteral("exit_code")].toInt(), 1);
            EXPECT_EQ(summary[QStringLiteral("result")].toString(), QStringLiteral("OK"));
            EXPECT_TRUE(
                summary[QStringLiteral("audit_error")].toString().contains(QLatin1String("No space left")))
                << lines[1].toStdString();
        } else {
            run = rig.Run(args);
            module = run.Json();
            EXPECT_EQ(module[QStringLiteral("exit_code")].toInt(), 1);
        }
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_EQ(module[QStringLiteral("result")].toString(), QStringLiteral("OK"));
        EXPECT_TRUE(module[QStringLiteral("failure_reason")].isNull());
        EXPECT_TRUE(module[QStringLiteral("failed_step")].isNull());
        EXPECT_EQ(module[QStringLiteral("audit_error")].toString(),
                  QStringLiteral("No space left on device"));
        EXPECT_TRUE(
            run.err.contains("the audit line for COM2 was not written to /dev/full: No space left on device"))
            << run.err.toStdString();
        EXPECT_EQ(sim.Stop()[QStringLiteral("rom_version")].toString(), QStringLiteral("V1.02.000"));
    }
}

// A file system that takes only part of the line (here a file size limit, as a full disk would): the part
// is cut off again, so the trail keeps only whole lines and the next run's line is not glued to a torn one.
TEST(CliAuditLog, AShortWriteIsCutBackSoTheFileStaysParseable) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(2);
    ASSERT_TRUE(sim.Started());
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("vk6.jsonl"));
    const QStringList update =
        QStringList{"update", "--port", "COM2", "--json", "--log-file", log} + FastUpdateArgs();
    ASSERT_EQ(rig.Run(update).exitCode, 0);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    ASSERT_TRUE(before.endsWith('\n'));

    // Room for 40 more bytes: the line (several hundred) is cut short by the system.
    const CliRun cut = rig.Start(update, {}, false, before.size() + 40)->Finish();
    EXPECT_EQ(cut.exitCode, 1) << cut.err.toStdString();
    const QJsonObject json = cut.Json();
    EXPECT_EQ(json[QStringLiteral("result")].toString(), QStringLiteral("OK"));
    EXPECT_TRUE(json[QStringLiteral("audit_error")].toString().contains(QLatin1String("only 40 of")))
        << json[QStringLiteral("audit_error")].toString().toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the torn part was left in the file";
    file.close();

    ASSERT_EQ(rig.Run(update).exitCode, 0);
    QStringList raw;
    EXPECT_EQ(AuditLines(log, &raw).size(), 2);
}

// Several --port: each module's line is written when its outcome is known, not when the last module ends,
// so that a second Ctrl-C (which ends the tool at once) loses no line already due.
TEST(CliAuditLog, EachModuleIsRecordedWhenItEndsAndASecondSignalKeepsTheLine) {
    CliRig rig;
    SimProcess& quick = rig.AddSim(2);
    // Paced, with a slow erase: this module is still at work long after the other has ended.
    SimProcess& slow = rig.AddSim(3, {"--block-erase-us", "40000"}, true);
    ASSERT_TRUE(quick.Started() && slow.Started());
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("vk6.jsonl"));
    const auto tool = rig.Start(QStringList{"update", "--port", "COM2", "--port", "COM3", "--log-file", log} +
                                FastUpdateArgs());
    QStringList raw;
    QDeadlineTimer deadline(60000);
    while (AuditLinesQuietly(log).isEmpty() && tool->Running() && !deadline.hasExpired()) QThread::msleep(20);
    ASSERT_TRUE(tool->Running()) << "the line came only at the end of the run";
    // The slow module is still at work (seconds of erase and write ahead): its run has not said its
    // outcome, and the output so far (read for a moment) holds no such line.
    ASSERT_FALSE(tool->WaitForLine(QStringLiteral("COM3: アップデート"), 300))
        << "the line came only after every module had ended";
    tool->Signal(SIGINT);
    QThread::msleep(20);
    tool->Signal(SIGINT);
    const CliRun run = tool->Finish(30000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 130) << run.err.toStdString();

    const QList<QJsonObject> lines = AuditLines(log, &raw);
    ASSERT_GE(lines.size(), 1);
    EXPECT_EQ(lines[0][QStringLiteral("port")].toString(), QStringLiteral("COM2"));
    EXPECT_EQ(lines[0][QStringLiteral("result")].toString(), QStringLiteral("OK"));
    // The slow module's line, if the first signal let it end before the second came, says it stopped.
    for (const QJsonObject& line : lines.mid(1)) {
        EXPECT_EQ(line[QStringLiteral("port")].toString(), QStringLiteral("COM3"));
        EXPECT_EQ(line[QStringLiteral("failure_reason")].toString(), QStringLiteral("interrupted"));
    }
}
