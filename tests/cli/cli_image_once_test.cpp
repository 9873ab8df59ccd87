// The image is read and checked once per run: a station's modules all get the copy it started with, even
// when the file is replaced (or half copied) during the shift, and every run names that copy by its CRC and
// SHA-256 in the log, the JSON and the audit line.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include "sim/sample_firmware.h"
#include "tests/cli/cli_rig.h"

using namespace clitest;

namespace {

constexpr int kCom = 8;
constexpr int kUpdateMs = 60000;  // a hang guard, not a speed limit
constexpr int kLineMs = 10000;

QByteArray Bytes(const std::vector<uint8_t>& image) {
    return QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
}

// The image as srec_cat (not our code) writes it, as Motorola S3 records at the 256K ROM start.
void WriteMotorola(const QTemporaryDir& dir, const QByteArray& image, const QString& mot) {
    const QString bin = dir.filePath(QStringLiteral("image.bin"));
    QFile file(bin);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(image);
    file.close();
    QProcess srecCat;
    srecCat.start(QStringLiteral("srec_cat"),
                  {bin, "-binary", "-offset", QString::number(0xFFFC0000u), "-o", mot, "-motorola"});
    ASSERT_TRUE(srecCat.waitForFinished(30000));
    ASSERT_EQ(srecCat.exitCode(), 0) << srecCat.readAllStandardError().constData();
}

}  // namespace

TEST(CliImageOnce, AStationWritesTheImageItStartedWithWhateverHappensToTheFile) {
    QTemporaryDir dir;
    const QString mot = dir.filePath(QStringLiteral("firmware.mot"));
    const QByteArray first = Bytes(vk6sim::MakeSampleFirmware("V1.03.000"));
    ASSERT_NO_FATAL_FAILURE(WriteMotorola(dir, first, mot));
    const QString sha256 = QString::fromLatin1(
        QCryptographicHash::hash(first.first(0x3C000), QCryptographicHash::Sha256).toHex());

    CliRig rig;
    const QString log = dir.filePath(QStringLiteral("audit.jsonl"));
    const auto tool = rig.Start(QStringList{"station", "--port", "COM8", "--image", mot, "--log-file", log} +
                                FastUpdateArgs());
    ASSERT_TRUE(tool->WaitForLine(QStringLiteral("COM8: waiting for a module"), kLineMs));

    // The file is replaced by another firmware before the first module, then cut in half before the second.
    const QByteArray other = Bytes(vk6sim::MakeSampleFirmware("V1.04.000"));
    ASSERT_NO_FATAL_FAILURE(WriteMotorola(dir, other, mot));
    for (int module = 1; module <= 2; ++module) {
        SCOPED_TRACE(module);
        SimProcess& sim = rig.AddSim(kCom);
        ASSERT_TRUE(sim.Started());
        ASSERT_TRUE(tool->WaitForLine(QStringLiteral("COM8  OK  M517H9  V1.03.000  "), kUpdateMs, module))
            << "no result line";
        sim.Stop();
        EXPECT_EQ(sim.Flash().first(0x3C000), first.first(0x3C000));
        ASSERT_TRUE(tool->WaitForLine(QStringLiteral("COM8: waiting for a module"), kLineMs, module + 1));
        QFile file(mot);
        const QByteArray text = (file.open(QIODevice::ReadOnly), file.readAll());
        file.close();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.first(text.size() / 2));
    }
    tool->Signal(SIGINT);
    const CliRun run = tool->Finish(kLineMs);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The station's update lines go to stdout, with the port before them.
    EXPECT_EQ(run.out.count(QStringLiteral("COM8: ＲＯＭデータ: CRC 0x").toUtf8()), 2)
        << run.out.toStdString();
    EXPECT_EQ(run.out.count(("SHA-256 " + sha256).toLatin1()), 2) << run.out.toStdString();

    QFile audit(log);
    ASSERT_TRUE(audit.open(QIODevice::ReadOnly));
    int lines = 0;
    for (const QByteArray& line : audit.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        ++lines;
        EXPECT_EQ(QJsonDocument::fromJson(line).object()[QStringLiteral("image_sha256")].toString(), sha256);
    }
    EXPECT_EQ(lines, 2);
}

TEST(CliImageOnce, TheReportNamesTheImageBySha256) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(kCom);
    ASSERT_TRUE(sim.Started());
    const CliRun run = rig.Run(QStringList{"update", "--port", "COM8", "--json"} + FastUpdateArgs());
    sim.Stop();
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QByteArray embedded = Bytes(vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionNew));
    const QString sha256 = QString::fromLatin1(
        QCryptographicHash::hash(embedded.first(0x3C000), QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(run.Json()[QStringLiteral("image_sha256")].toString(), sha256);
    EXPECT_TRUE(run.err.contains(("SHA-256 " + sha256).toLatin1())) << run.err.constData();
}
