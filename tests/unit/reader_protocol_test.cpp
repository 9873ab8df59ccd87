// The reader commands the connection menu uses, against a scripted R/W.
#include <gtest/gtest.h>

#include "tests/support/controller_fixture.h"
#include "tests/support/reader_replies.h"

namespace {

QByteArray VersionReply(const char* version9, int extra = 0) {
    return Accepted("\x90" + QByteArray(version9, 9)) + QByteArray(extra, '\x77');
}

TEST(GetRomVersion, TakesNineCharactersAfterFiveAndLeavesTheRest) {
    ScriptedController s;
    ASSERT_EQ(s.controller->OpenPort(1), 1);
    s.port->ArriveAt(30, VersionReply("V1.02.000", 3));  // 20 bytes
    EXPECT_EQ(s.controller->GetRomVersion(true), 1);
    EXPECT_STREQ(s.controller->RomVersionText().data(), "V1.02.000");
    EXPECT_EQ(s.controller->Link().RxAvailable(), 6u);
    EXPECT_EQ(s.log.lines.last(), QStringLiteral("ROM Version : V1.02.000"));
    EXPECT_EQ(s.port->written, (std::vector<uint8_t>{0x02, 0x00, 0x4F, 0x02, 0x90, 0x00, 0x03, 0xE6, 0x0D}));
}

TEST(GetRomVersion, AWholeReplyWithinOneSecondOrTimeOver) {
    const struct {
        const char* name;
        QByteArray reply;
        uint32_t at;
        int expected;
    } cases[] = {
        // A short reply is a damaged one: asked again, and this time nothing comes.
        {"sixteen bytes are not a reply", VersionReply("V1.02.000").left(16), 30, 0},
        {"just inside the wait", VersionReply("V1.02.000"), 999, 1},
        {"just outside the wait", VersionReply("V1.02.000"), 1001, 0},
    };
    for (const auto& c : cases) {
        ScriptedController s;
        s.controller->Log().SetDebugDisplay(true);
        s.controller->Log().SetTransmitLog(false);
        s.controller->Log().SetReceiveLog(false);
        ASSERT_EQ(s.controller->OpenPort(1), 1);
        s.port->ArriveAt(c.at, c.reply);
        EXPECT_EQ(s.controller->GetRomVersion(false), c.expected) << c.name;
        EXPECT_EQ(s.log.lines.filter(QStringLiteral("Time Over(10)")),
                  c.expected ? QStringList{} : QStringList{QStringLiteral("Time Over(10)")})
            << c.name;
    }
}

// A reply whose frame does not add up was damaged on the line: the question is asked again, twice at
// most, and the text of a damaged reply is never taken.
TEST(GetRomVersion, ADamagedReplyIsAskedAgain) {
    QByteArray damaged = VersionReply("V1.02.000");
    damaged[7] = 'X';  // a version character: only the frame's sum tells
    const struct {
        const char* name;
        std::vector<QByteArray> replies;  // one per question; none left: no answer
        int expected;
        size_t asked;
        const char* reason;  // the failure token after a 0
    } cases[] = {
        {"damaged once", {damaged, VersionReply("V1.02.000")}, 1, 2, ""},
        {"damaged every time", {damaged, damaged, damaged}, 0, 3, "bad-checksum"},
        {"short, then nothing", {VersionReply("V1.02.000").left(12)}, 0, 2, "timeout"},
        {"an intact refusal is the answer", {ReaderReply(0x31, "\x90")}, 0, 1, "timeout"},
    };
    for (const auto& c : cases) {
        ScriptedController s;
        ASSERT_EQ(s.controller->OpenPort(1), 1);
        size_t asked = 0;
        s.port->onWrite = [&](const std::vector<uint8_t>&) {
            if (asked < c.replies.size()) s.port->ArriveAfter(3, c.replies[asked]);
            ++asked;
        };
        EXPECT_EQ(s.controller->GetRomVersion(false), c.expected) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_EQ(s.controller->Retries().Of(RetryCause::ReaderReply), static_cast<int>(c.asked) - 1)
            << c.name;
        if (c.expected) {
            EXPECT_STREQ(s.controller->RomVersionText().data(), "V1.02.000") << c.name;
        } else {
            EXPECT_EQ(QLatin1String(LinkFailureToken(s.controller->LastFailure().kind)),
                      QLatin1String(c.reason))
                << c.name;
            EXPECT_STRNE(s.controller->RomVersionText().data(), "V1.0X.000") << c.name;
        }
    }
}

TEST(SetProgramMode, SendsTheCodeMaskedInEveryDumpAndEndsAt19200) {
    const struct {
        QByteArray reply;
        uint32_t at;
        int expected;
        const char* line;
    } cases[] = {
        {QByteArray("\x02\x00\x30\x01\x9B\x03", 6), 40, 1, "ACK Recieve"},
        {QByteArray("\x02\x00\x31\x01\x9B\x03", 6), 40, 0, "Error"},
        {QByteArray(), 0, 1, "Time Over(10)"},  // a module already in its boot program cannot answer
        // The wait for the answer is 1.5 s: just inside, just outside.
        {QByteArray("\x02\x00\x30\x01\x9B\x03", 6), 1499, 1, "ACK Recieve"},
        {QByteArray("\x02\x00\x30\x01\x9B\x03", 6), 1501, 1, "Time Over(10)"},
    };
    for (const auto& c : cases) {
        WriterSettings settings;
        settings.block.speed = 115200;
        ScriptedController s(settings);
        s.ShowEverything();
        ASSERT_EQ(s.controller->OpenPort(1), 1);
        if (!c.reply.isEmpty()) s.port->ArriveAt(c.at, c.reply);
        EXPECT_EQ(s.controller->SetProgramMode(), c.expected) << c.line;
        EXPECT_EQ(s.log.lines.last(), QString::fromLatin1(c.line));
        EXPECT_EQ(s.port->BaudRate(), 19200);
        ASSERT_EQ(s.port->written.size(), 17u);
        const auto& code = s.controller->Keys().programModeCode;
        EXPECT_TRUE(std::equal(code.begin(), code.end(), s.port->written.begin() + 5));
        const QString digits = QString::fromLatin1(reinterpret_cast<const char*>(code.data()), 9);
        const QString codeHex = HexDump(QString(), code.data(), code.size()).trimmed();
        for (const QString& line : s.log.lines) {
            EXPECT_FALSE(line.contains(digits)) << line.toStdString();
            EXPECT_FALSE(line.contains(codeHex)) << line.toStdString();
        }
        const QString masked = QStringLiteral("02 00 4E 0A 9B ** ** ** ** ** ** ** ** ** 03 ");
        EXPECT_TRUE(s.log.lines.contains(QStringLiteral("ST_PROG_MODE: ")));
        EXPECT_EQ(s.log.lines.filter(masked).size(), 2) << "the title dump and the TX dump, both masked";
    }
}

TEST(ReaderReplies, ATrailingByteOfOneReplyNeverShiftsTheNext) {
    // The mode-set reply's last byte comes a moment after the first seven: the tool has what it needs
    // after seven, but the eighth must not land behind the next command's clear.
    ScriptedController s;
    ASSERT_EQ(s.controller->OpenPort(1), 1);
    s.port->onWrite = [&s](const std::vector<uint8_t>& frame) {
        if (frame.size() > 2 && frame[2] == 0x4E) {
            s.port->ArriveAfter(2, QByteArray("\x02\x00\x30\x01\x00\x03\x33", 7));
            s.port->ArriveAfter(3, QByteArray("\x0D", 1));
        } else {
            s.port->ArriveAfter(2, VersionReply("V9.87.654"));
        }
    };
    EXPECT_EQ(s.controller->Reader().DousaModeSet(false, 0, 0, 8, 0), 1);
    EXPECT_EQ(s.controller->GetRomVersion(false), 1);
    EXPECT_STREQ(s.controller->RomVersionText().data(), "V9.87.654");
}

}  // namespace
