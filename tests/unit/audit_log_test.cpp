// The audit record of a run, as both front ends have it made: what it takes from the controller as the run
// left it, from the outcome, and where the front end's own account of a failure takes the outcome's place.
#include "services/audit_log.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "tests/support/controller_fixture.h"
#include "tests/support/reader_replies.h"
#include "writer/update/audit_record.h"
#include "writer/update/update_run.h"

namespace {

// A reader reply that carries nine characters after its five header bytes (model name, ROM version).
QByteArray TextReply(uint8_t command, const char* nine) {
    // The QByteArray takes exactly nine bytes from the pointer, whatever the text's length, so a
    // shorter name has to be padded by the caller: "M517H9   " is six characters and three spaces.
    // The record is later expected to carry the name without that padding.
    return Accepted(static_cast<char>(command) + QByteArray(nine, 9));
}

// A Motorola file of `bytes` data bytes from `start`, 16 to an S3 record.
QString WriteMotorola(const QString& path, uint32_t start, size_t bytes) {
    QFile file(path);
    // An empty path tells the caller that the file could not be opened.
    if (!file.open(QIODevice::WriteOnly)) return QString();
    // Whole records only: a length that is not a multiple of 16 is rounded up. The 4096 bytes used
    // below make 256 records.
    for (size_t at = 0; at < bytes; at += 16) {
        // The count byte covers what follows it: 4 address bytes, 16 data bytes and 1 checksum
        // byte make 21, written as 15 in hex.
        std::vector<uint8_t> record{21};
        const uint32_t address = start + static_cast<uint32_t>(at);
        for (int shift = 24; shift >= 0; shift -= 8) record.push_back(static_cast<uint8_t>(address >> shift));
        // The value is the offset cut to eight bits, so the data counts 00 to FF and starts over
        // every 256 bytes.
        for (int i = 0; i < 16; ++i) record.push_back(static_cast<uint8_t>(at + i));
        uint8_t sum = 0;
        for (const uint8_t byte : record) sum = static_cast<uint8_t>(sum + byte);
        // An S-record checksum is the ones' complement of the low byte of the sum over count,
        // address and data. It has to be worked out before it is appended, or it would count
        // itself.
        record.push_back(static_cast<uint8_t>(~sum));
        QByteArray line("S3");
        for (const uint8_t byte : record)
            line += QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        file.write(line + "\r\n");
    }
    // The S7 record ends the file. Its checksum follows the same rule: 05 + FF + F0 + 00 + 00 is
    // 1F4, the low byte is F4 and its complement is 0B.
    file.write("S705FFF000000B\r\n");
    return path;
}

// An outcome of an update that did run. A bit rate left at 0 means that no rate was settled, which
// is what makes the record fall back on the fixed one.
UpdateOutcome Outcome(bool ok, std::vector<UpdateStepResult> steps, int32_t bitRate = 0) {
    UpdateOutcome o;
    o.ran = true;
    o.ok = ok;
    o.steps = std::move(steps);
    o.bitRate = bitRate;
    return o;
}

// The failure text keeps the step name as an argument of a translatable text, so the record can
// render it in English: for "erase" the test expects "step erase failed".
UpdateOutcome Failed(std::vector<UpdateStepResult> steps, LinkFailureKind kind, const char* step) {
    UpdateOutcome o = Outcome(false, std::move(steps));
    o.failure = {kind, DetailText(QT_TRANSLATE_NOOP("LinkFailure", "ステップ %1 が失敗しました"))
                           .Arg(QString::fromLatin1(step))};
    return o;
}

// A skipped run still counts as a success: ok and skipped are both set, and the record has to show
// OK together with the skipped flag.
UpdateOutcome Skipped() {
    UpdateOutcome o = Outcome(true, {{"current-check", true}}, 115200);
    o.skipped = true;
    return o;
}

// The step cut short is the failed one before the closing "interrupted" entry, and the record has
// to name that one, "erase". No failure is filled in here, so the reason must come from the
// interrupted flag and the detail stays empty.
UpdateOutcome StoppedInside() {
    UpdateOutcome o = Outcome(false, {{"id-check", true}, {"erase", false}, {"interrupted", false}});
    o.interrupted = true;
    return o;
}

TEST(MakeAuditRecord, TakesTheControllerAsTheRunLeftItAndTheFailureFromTheOutcomeOrTheFrontEnd) {
    ScriptedController s;  // set up for RX231 256K
    TFlashWrRXCont& c = *s.controller;
    // Deliberately unlike the RX231 the fixture starts with: the RX630 and 1M expected below can
    // then come only from the map in force, not from the initial settings.
    c.SetTargetMap(cpu_kind::kRX630, 16);
    ASSERT_EQ(c.OpenPort(1), 1);
    s.port->ArriveAfter(2, TextReply(0x93, "M517H9   "));
    ASSERT_TRUE(c.Reader().GetModelName(false, false));
    // Until the run reads the version again, the text is the one read before it.
    s.port->ArriveAfter(2, TextReply(0x90, "V1.02.000"));
    ASSERT_EQ(c.GetRomVersion(false), 1);
    // Left by an import, whether or not this run writes a file.
    QTemporaryDir dir;
    // The image starts at the ROM start of the map set above, so the map has to be chosen before
    // the file is written and imported.
    ASSERT_EQ(
        c.ImportImageFile(WriteMotorola(dir.filePath(QStringLiteral("fw.mot")), c.Map().romStart, 4096)), 1);
    ASSERT_EQ(c.Image().ImportedBytes(), 4096u);

    const AuditFailure stop{QStringLiteral("interrupted"), QStringLiteral("interrupted"),
                            QStringLiteral("stopped by SIGINT at a safe point")};
    const AuditFailure notFound{QStringLiteral("scan"), QStringLiteral("not-found"),
                                QStringLiteral("the R/W did not answer")};
    const struct Case {
        const char* name;
        UpdateOutcome outcome;
        QString imageFile;
        // Used when the outcome has no rate of its own. In the first case the outcome's 500000
        // wins over 115200; in the case stopped inside a step the outcome has 0 and 115200 is
        // recorded.
        int32_t fixedBitRate;
        // No value means that the outcome speaks for itself. A value replaces the outcome's
        // account, even when it is empty as in the last case.
        std::optional<AuditFailure> frontEndFailure;
        const char* result;
        bool skipped;
        // Filled only where the rom-version step succeeded. The controller holds V1.02.000 in all
        // the cases, so an empty text here shows that an old reading is not passed off as the
        // version after the update.
        const char* versionAfter;
        int32_t bitRate;
        // The controller keeps its 4096 imported bytes through all the cases. They are counted
        // only where the front end names an image file, and are 0 for the embedded image.
        uint64_t imageBytes;
        AuditFailure failure;
    } cases[] = {
        {"updated from a file: the settled rate over the fixed one",
         Outcome(true, {{"write", true}, {"verify", true}, {"rom-version", true}}, 500000),
         QStringLiteral("fw.mot"),
         115200,
         std::nullopt,
         "OK",
         false,
         "V1.02.000",
         500000,
         4096,
         {}},
        {"skipped, embedded image: no bytes from a file",
         Skipped(),
         QString(),
         0,
         std::nullopt,
         "OK",
         true,
         "",
         115200,
         0,
         {}},
        {"link failure: its token and English words, no version after",
         Failed({{"id-check", true}, {"erase", false}}, LinkFailureKind::ErrorResponse, "erase"),
         QString(),
         0,
         std::nullopt,
         "NG",
         false,
         "",
         0,
         0,
         {QStringLiteral("erase"), QStringLiteral("error-response"), QStringLiteral("step erase failed")}},
        {"the version read-back failed: the text is still the one before",
         Failed({{"verify", true}, {"rom-version", false}}, LinkFailureKind::Timeout, "rom-version"),
         QString(),
         0,
         std::nullopt,
         "NG",
         false,
         "",
         0,
         0,
         {QStringLiteral("rom-version"), QStringLiteral("timeout"),
          QStringLiteral("step rom-version failed")}},
        {"stopped inside a step: the step it cut short, no words",
         StoppedInside(),
         QString(),
         115200,
         std::nullopt,
         "NG",
         false,
         "",
         115200,
         0,
         {QStringLiteral("erase"), QStringLiteral("interrupted"), QString()}},
        {"the front end's account replaces the outcome's", StoppedInside(), QString(), 0, stop, "NG", false,
         "", 0, 0, stop},
        {"no update ran: the fixed rate and the front end's reason", UpdateOutcome{},
         QStringLiteral("fw.mot"), 115200, notFound, "NG", false, "", 115200, 4096, notFound},
        {"no update ran and no reason given",
         UpdateOutcome{},
         QString(),
         0,
         AuditFailure{},
         "NG",
         false,
         "",
         0,
         0,
         {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        AuditRunFacts facts;
        facts.imageFile = k.imageFile;
        facts.fixedBitRate = k.fixedBitRate;
        facts.failure = k.frontEndFailure;
        const AuditRecord a = MakeAuditRecord(c, k.outcome, facts);
        // Module, CPU and ROM size come from the controller, which the loop leaves alone, so they
        // are the same for a success, a failure and a run that never started.
        EXPECT_EQ(a.module, QStringLiteral("M517H9"));
        EXPECT_EQ(a.cpu, QStringLiteral("RX630"));
        EXPECT_EQ(a.romSize, QStringLiteral("1M"));
        EXPECT_EQ(a.result, QLatin1String(k.result));
        EXPECT_EQ(a.skipped, k.skipped);
        EXPECT_EQ(a.romVersionAfter, QLatin1String(k.versionAfter));
        EXPECT_EQ(a.bitRate, k.bitRate);
        EXPECT_EQ(a.imageBytes, k.imageBytes);
        EXPECT_EQ(a.failedStep, k.failure.step);
        EXPECT_EQ(a.failureReason, k.failure.reason);
        EXPECT_EQ(a.failureDetail, k.failure.detail);
    }
}

// The retries: the run's from its outcome unless the front end counts the whole job (its scan too); in the
// line their total and each cause that occurred, by its token.
TEST(MakeAuditRecord, CountsTheRetriesOfTheRunOrOfTheWholeJob) {
    ScriptedController s;
    UpdateOutcome run = Outcome(true, {{"write", true}, {"verify", true}});
    run.retries.Add(RetryCause::PageAcknowledgement);
    run.retries.Add(RetryCause::PageAcknowledgement);
    run.retries.Add(RetryCause::BootReply);
    // A copy, so the retry added to the job next leaves the run's own count at three.
    RetryCount job = run.retries;
    job.Add(RetryCause::ReaderReply);  // the scan's
    const struct {
        const char* name;
        // No value takes the run's three retries. An empty count is a value too: it replaces them,
        // and the record shows zero.
        std::optional<RetryCount> frontEnd;
        int total;
        QMap<QString, int> causes;
    } cases[] = {
        {"the run's", std::nullopt, 3, {{"boot-reply", 1}, {"page-ack", 2}}},
        {"the whole job's", job, 4, {{"boot-reply", 1}, {"page-ack", 2}, {"reader-reply", 1}}},
        {"none", RetryCount{}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AuditRunFacts facts;
        facts.retries = c.frontEnd;
        const AuditRecord a = MakeAuditRecord(*s.controller, run, facts);
        EXPECT_EQ(a.retries, c.total);
        EXPECT_EQ(a.retryCauses, c.causes);
        const QJsonObject line = QJsonDocument::fromJson(AuditLine(a)).object();
        // The default of -1 tells a missing key from a zero, so the case without retries also
        // proves that the total is written.
        EXPECT_EQ(line[QStringLiteral("retries")].toInt(-1), c.total);
        const QJsonObject causes = line[QStringLiteral("retry_causes")].toObject();
        // The loop below looks up just the expected causes. Comparing the sizes first catches a
        // cause that did not occur but was written all the same.
        EXPECT_EQ(causes.size(), c.causes.size());
        for (auto it = c.causes.begin(); it != c.causes.end(); ++it)
            EXPECT_EQ(causes[it.key()].toInt(), it.value()) << it.key().toStdString();
    }
}

}  // namespace
