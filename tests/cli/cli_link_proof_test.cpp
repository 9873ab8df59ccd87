// The link proof before the erase: a rate the line damages drops to the next slower one and the update
// ends OK; damage at every rate allowed ends the run NG with nothing erased; on a clean line the proof adds
// its own bytes and nothing else.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <algorithm>

#include "sim/sample_firmware.h"
#include "tests/cli/cli_rig.h"

using namespace clitest;

namespace {

// Damage from about 1 Mbit/s up: 1 % of the bytes at 1000000, none worth counting at 500000 (2^-40 of it).
const QStringList kDamagedAt1M = {"--speed-damage-rate",     "0.01", "--speed-damage-reference", "1000000",
                                  "--speed-damage-exponent", "40"};

// What the proof sends, and what the simulated RX231 with 256 KB answers: the supported-device reply
// (code, size, one device, its 4-byte code and "RX231": 14 bytes), the erase-block reply (code, size,
// the count and 31 blocks of 8 bytes, sum: 252) and the status reply (5), three times.
constexpr int kProofCommandBytes = 9;
constexpr int kProofReplyBytes = 3 * (14 + 252 + 5);

// The module's flash below the CRC end is the embedded image's.
bool FlashHoldsTheImage(const SimProcess& sim) {
    const auto image = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionNew);
    const QByteArray flash = sim.Flash();
    constexpr qsizetype kCovered = 0x3C000;
    return flash.size() >= kCovered &&
           std::equal(flash.begin(), flash.begin() + kCovered, reinterpret_cast<const char*>(image.data()));
}

QStringList SentLines(const QByteArray& err) {
    QStringList lines;
    for (const QString& line : QString::fromUtf8(err).split(u'\n'))
        if (line.startsWith(QLatin1String("TX: "))) lines.append(line.trimmed());
    return lines;
}

}  // namespace

TEST(CliLinkProof, ARateTheLineDamagesDropsToTheNextAndTheUpdateEndsOk) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(7, kDamagedAt1M);
    ASSERT_TRUE(sim.Started());
    const CliRun run = rig.Run(
        QStringList{"update", "--port", "COM7", "--bitrate", "auto", "--json", "--debug"} + FastUpdateArgs());
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QJsonObject json = run.Json();
    EXPECT_EQ(json[QStringLiteral("bit_rate")].toInt(), 500000);
    // The drop is a retry of its own cause, and the run says it needed one.
    EXPECT_EQ(json[QStringLiteral("retry_causes")].toObject()[QStringLiteral("link-proof")].toInt(), 1);
    EXPECT_GE(json[QStringLiteral("retries")].toInt(), 1);
    EXPECT_TRUE(run.err.contains("link-proof 1")) << run.err.constData();
    // The drop is a line of the debug log with its cause; the boot setup runs again at the slower rate.
    EXPECT_TRUE(run.err.contains("回線確認: 1000000 bit/s の応答が損なわれました (")) << run.err.constData();
    EXPECT_TRUE(run.err.contains("500000 bit/s から始め直します。")) << run.err.constData();
    EXPECT_TRUE(run.err.contains("回線確認: 500000 bit/s で問い合わせ 9 回、応答 813 バイト: OK"))
        << run.err.constData();
    EXPECT_EQ(StepNames(json),
              (QStringList{"scan", "module-check", "port-open", "program-mode", "boot-setup", "port-open",
                           "program-mode", "boot-setup", "link-proof", "id-check", "erase", "write", "verify",
                           "rom-version", "version-check"}));
    EXPECT_TRUE(FlashHoldsTheImage(sim));
    const QJsonObject report = sim.Stop();
    EXPECT_GT(report[QStringLiteral("faults_fired")].toObject()[QStringLiteral("speed-damage")].toInt(), 0);
    // One rate each session; the first ended by the restart, nothing erased before the second.
    EXPECT_EQ(Commands(report, "NewBitRateSelection"), 2);
    EXPECT_EQ(Commands(report, "SetProgramMode"), 2);
    EXPECT_EQ(Commands(report, "Restart"), 2);  // the drop's and the update's own
    EXPECT_EQ(report[QStringLiteral("rom_version")].toString(), QStringLiteral("V1.02.000"));
    EXPECT_EQ(report[QStringLiteral("violation_count")].toInt(-1), 0);
}

// Every rate the run may use is damaged: the automatic choice with only 1000000 in its list, or 1000000
// fixed and proven on request. NG before anything is erased, the flash as it was, the slower usual rate
// named, and that rate's command (after the power cycle the advice asks for) updates the module.
TEST(CliLinkProof, DamageAtEveryRateAllowedEndsNgBeforeAnyErase) {
    const struct {
        const char* name;
        QStringList rateArgs;
    } cases[] = {
        {"automatic, one rate listed", {"--bitrate", "auto", "--bitrate-list", "1000000"}},
        {"fixed, proven on request", {"--bitrate", "1000000", "--prove-link"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CliRig rig;
        SimProcess& sim = rig.AddSim(7, kDamagedAt1M);
        ASSERT_TRUE(sim.Started());
        const QByteArray flashBefore = sim.Flash();
        const CliRun run =
            rig.Run(QStringList{"update", "--port", "COM7", "--json"} + c.rateArgs + FastUpdateArgs());
        EXPECT_EQ(run.exitCode, 1) << run.err.constData();
        const QJsonObject json = run.Json();
        EXPECT_EQ(json[QStringLiteral("result")].toString(), QStringLiteral("NG"));
        EXPECT_EQ(json[QStringLiteral("failed_step")].toString(), QStringLiteral("link-proof"));
        EXPECT_EQ(json[QStringLiteral("module_state")].toString(), QStringLiteral("boot-program"));
        const QString detail = json[QStringLiteral("failure_detail")].toString();
        EXPECT_TRUE(detail.contains(QStringLiteral("the link proof at 1000000 bit/s met a damaged reply")))
            << detail.toStdString();
        EXPECT_TRUE(detail.contains(QStringLiteral("nothing was erased"))) << detail.toStdString();
        EXPECT_TRUE(detail.contains(QStringLiteral("fixed 500000 bit/s"))) << detail.toStdString();
        EXPECT_TRUE(run.err.contains(
            "何も消去していません。R/Wの電源を入れ直し、ビットレートを 500000 bit/s に固定して"))
            << run.err.constData();
        // The command offered fixes the slower rate.
        const qsizetype at = run.err.lastIndexOf("vk6update-cli update ");
        ASSERT_GE(at, 0) << run.err.constData();
        const QStringList advised =
            QString::fromUtf8(run.err.mid(at)).section(u'\n', 0, 0).split(u' ').mid(1);
        EXPECT_TRUE(advised.join(u' ').contains(QStringLiteral("--bitrate 500000")))
            << advised.join(u' ').toStdString();
        EXPECT_FALSE(advised.contains(QStringLiteral("auto")));
        EXPECT_EQ(sim.Flash(), flashBefore) << "nothing may be erased or written";

        const QJsonObject report = sim.PowerCycle(kDamagedAt1M);
        EXPECT_EQ(EraseAndProgramFrames(report), 0);
        EXPECT_EQ(Commands(report, "NewBitRateSelection"), 1);
        const CliRun again = rig.Run(advised);
        EXPECT_EQ(again.exitCode, 0) << again.err.constData();
        EXPECT_TRUE(FlashHoldsTheImage(sim));
    }
}

// On a clean line the proof is the only difference: its nine command bytes right after the new rate's
// confirmation, its replies, and nothing else sent, answered or counted differently.
TEST(CliLinkProof, OnACleanLineOnlyTheProofsBytesAreAdded) {
    CliRig rig;
    SimProcess& plainSim = rig.AddSim(7);
    SimProcess& provenSim = rig.AddSim(8);
    ASSERT_TRUE(plainSim.Started() && provenSim.Started());
    const QStringList args =
        QStringList{"--bitrate", "115200", "--json", "--debug", "--tx-log"} + FastUpdateArgs();
    const CliRun plain = rig.Run(QStringList{"update", "--port", "COM7"} + args);
    const CliRun proven = rig.Run(QStringList{"update", "--port", "COM8", "--prove-link"} + args);
    ASSERT_EQ(plain.exitCode, 0) << plain.err.constData();
    ASSERT_EQ(proven.exitCode, 0) << proven.err.constData();

    QStringList expected = SentLines(plain.err);
    const auto newRate = std::find_if(expected.begin(), expected.end(), [](const QString& line) {
        return line.startsWith(QLatin1String("TX: 3F 07 04 80 "));  // 115200 bit/s
    });
    const qsizetype rateFrame = newRate == expected.end() ? -1 : newRate - expected.begin();
    ASSERT_GE(rateFrame, 0) << expected.join(u'\n').toStdString();
    ASSERT_EQ(expected.value(rateFrame + 1), QStringLiteral("TX: 06"));  // the confirmation at 115200
    const QStringList burst = {"TX: 20", "TX: 26", "TX: 4F", "TX: 20", "TX: 26",
                               "TX: 4F", "TX: 20", "TX: 26", "TX: 4F"};
    for (qsizetype i = 0; i < burst.size(); ++i) expected.insert(rateFrame + 2 + i, burst[i]);
    EXPECT_EQ(SentLines(proven.err), expected);

    const QJsonObject a = plain.Json(), b = proven.Json();
    EXPECT_EQ(b[QStringLiteral("bytes_sent")].toInteger() - a[QStringLiteral("bytes_sent")].toInteger(),
              kProofCommandBytes);
    EXPECT_EQ(
        b[QStringLiteral("bytes_received")].toInteger() - a[QStringLiteral("bytes_received")].toInteger(),
        kProofReplyBytes);
    QStringList steps = StepNames(a);
    steps.insert(steps.indexOf(QStringLiteral("id-check")), QStringLiteral("link-proof"));
    EXPECT_EQ(StepNames(b), steps);

    const QJsonObject plainReport = plainSim.Stop(), provenReport = provenSim.Stop();
    EXPECT_EQ(provenReport[QStringLiteral("bytes_received")].toInteger() -
                  plainReport[QStringLiteral("bytes_received")].toInteger(),
              kProofCommandBytes);
    EXPECT_EQ(provenReport[QStringLiteral("bytes_sent")].toInteger() -
                  plainReport[QStringLiteral("bytes_sent")].toInteger(),
              kProofReplyBytes);
    QJsonObject commands = plainReport[QStringLiteral("commands")].toObject();
    for (const char* inquiry :
         {"SupportedDeviceInquiry", "EraseBlockInfoInquiry", "BootProgramStatusInquiry"})
        commands[QLatin1String(inquiry)] = commands[QLatin1String(inquiry)].toInt() + 3;
    EXPECT_EQ(provenReport[QStringLiteral("commands")].toObject(), commands);
    EXPECT_EQ(provenReport[QStringLiteral("flash_crc")], plainReport[QStringLiteral("flash_crc")]);
}
