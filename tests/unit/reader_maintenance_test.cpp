// The maintenance commands and the EEPROM procedures against a scripted R/W on the manual clock.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <map>

#include "tests/support/controller_fixture.h"
#include "tests/support/reader_replies.h"
#include "writer/reader/eeprom_procedures.h"
#include "writer/timeouts.h"

namespace {

// Returns a copy of all bytes written to the port so far, with frames simply following each other.
// Comparing it with one frame therefore also proves that nothing else was sent.
std::vector<uint8_t> Written(const ScriptedController& s) {
    return s.port->written;
}

// Stands in for the main log: all keeps each text in order, forced just those marked to be shown
// regardless of settings. Fn() captures this, so the recorder must outlive the function it hands
// out.
struct MainLogRecorder {
    QStringList forced;
    QStringList all;
    MainLogFn Fn() {
        return [this](const QString& text, bool force) {
            all.append(text);
            if (force) forced.append(text);
        };
    }
};

// Each frame is 02 00, a letter, the data length, the data, 03, the sum and 0D. For
// TXON_OFF_CMD(1) the data are 9E 01, so the length is 2 and the sum 02 + 4E + 02 + 9E + 01 + 03 =
// F4. A write carries kind, start word and word count, then each word low byte first: 250 goes out
// as FA 00 and 0x1234 as 34 12.
TEST(MaintenanceFrames, EachCommandSendsItsFrameAndTitle) {
    const uint16_t refPower[] = {250};
    const uint16_t twoWords[] = {0x1234, 0xABCD};
    const struct {
        const char* name;
        std::function<int(TFlashWrRXCont&)> run;
        std::vector<uint8_t> frame;
        const char* title;
    } cases[] = {
        {"TXON_OFF_CMD 1", [](TFlashWrRXCont& c) { return c.Reader().TXON_OFF_CMD(1); },
         Bytes({0x02, 0x00, 0x4E, 0x02, 0x9E, 0x01, 0x03, 0xF4, 0x0D}), "TXON_OFF_CMD: "},
        {"init", [](TFlashWrRXCont& c) { return c.Reader().EepromInit(false, false); },
         Bytes({0x02, 0x00, 0x4E, 0x01, 0x71, 0x03, 0xC5, 0x0D}), "EEPROM_INIT_CMD: "},
        {"init with scan mode", [](TFlashWrRXCont& c) { return c.Reader().EepromInit(false, true); },
         Bytes({0x02, 0x00, 0x4E, 0x02, 0x71, 0x01, 0x03, 0xC7, 0x0D}), "EEPROM_INIT_CMD: "},
        {"factory", [](TFlashWrRXCont& c) { return c.Reader().EepromInit(true, false); },
         Bytes({0x02, 0x00, 0x4E, 0x01, 0x6F, 0x03, 0xC3, 0x0D}), "EEPROM_FACT_CMD: "},
        {"reference power write",
         [&](TFlashWrRXCont& c) { return c.Reader().EepromWrite(255, 41, refPower); },
         Bytes({0x02, 0x00, 0x4E, 0x06, 0x83, 0xFF, 0x29, 0x01, 0xFA, 0x00, 0x03, 0xFF, 0x0D}),
         "EEPROM_ALLDATA TX: "},
        {"area 1 write", [&](TFlashWrRXCont& c) { return c.Reader().EepromWrite(1, 3, twoWords); },
         Bytes({0x02, 0x00, 0x4E, 0x08, 0x83, 0x01, 0x03, 0x02, 0x34, 0x12, 0xCD, 0xAB, 0x03, 0xA2, 0x0D}),
         "EEPROM_RDWR_CMD2 TX: "},
        {"factory write", [&](TFlashWrRXCont& c) { return c.Reader().EepromWrite(254, 41, refPower); },
         Bytes({0x02, 0x00, 0x4E, 0x06, 0x83, 0xFE, 0x29, 0x01, 0xFA, 0x00, 0x03, 0xFE, 0x0D}),
         "??????? TX: "},
    };
    for (const auto& c : cases) {
        // A new controller for each case keeps the written bytes and the log down to that one
        // command.
        ScriptedController s;
        s.ShowEverything();
        ASSERT_EQ(s.controller->OpenPort(1), 1);
        s.port->ArriveAt(20, Accepted(QByteArray(2, '\0')));  // 9 bytes: enough for every command here
        EXPECT_EQ(c.run(*s.controller), 1) << c.name;
        EXPECT_EQ(Written(s), c.frame) << c.name;
        // The lines are indexed next, so a log that is too short must end the test here.
        ASSERT_GE(s.log.lines.size(), 2) << c.name;
        EXPECT_EQ(s.log.lines[0], QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(s.log.lines[1], HexDump(QString(), c.frame.data(), c.frame.size())) << c.name;
    }
}

// With the debug display off, the title and the dump must not appear even though the transmit log
// is on. The command itself still has to succeed.
TEST(MaintenanceFrames, TitlesAndDumpsAreUnforced) {
    ScriptedController s;
    s.controller->Log().SetDebugDisplay(false);
    s.controller->Log().SetTransmitLog(true);
    ASSERT_EQ(s.controller->OpenPort(1), 1);
    s.port->ArriveAt(20, Accepted(QByteArray(2, '\0')));
    EXPECT_EQ(s.controller->Reader().TXON_OFF_CMD(1), 1);
    EXPECT_TRUE(s.log.lines.isEmpty());
}

// A command succeeds when the reply has at least 8 bytes and carries the accepting status; 0x31
// refuses. The one-byte body makes exactly 8, so cutting it to 7 tests the limit from below.
TEST(ReaderAck, StatusAndLength) {
    const struct {
        QByteArray reply;
        int expected;
    } cases[] = {
        {Accepted(QByteArray(1, '\0')), 1},  // 8 bytes, accepted
        {ReaderReply(0x31, QByteArray(1, '\0')), 0},
        {Accepted(QByteArray(1, '\0')).left(7), 0},  // one byte short
        {QByteArray(), 0},
    };
    for (const auto& c : cases) {
        ScriptedController s;
        ASSERT_EQ(s.controller->OpenPort(1), 1);
        // For the empty case nothing is scheduled, so the command has to give up by itself; the
        // manual clock spares the test the real wait.
        if (!c.reply.isEmpty()) s.port->ArriveAt(30, c.reply);
        EXPECT_EQ(s.controller->Reader().EepromInit(false, false), c.expected) << c.reply.toHex().constData();
    }
}

// Builds the answer to an EEPROM read: sub-code, start word and word count are echoed ahead of the
// data. The count is in words and is not checked against the data, which lets a test echo a wrong
// one on purpose.
QByteArray ReadReply(uint8_t status, uint8_t sub, uint8_t start, uint8_t count, const QByteArray& data) {
    QByteArray body;
    body.append(char(sub));
    body.append(char(start));
    body.append(char(count));
    body.append(data);
    return ReaderReply(status, body);
}

// The kind selects the sub-code. Kinds 3, 254 and 255 share 0x83 and are told apart by an extra
// kind byte, so their data length is 4 instead of 3. For 255 the sum is 02 + 4F + 04 + 83 + FF +
// 05 + 02 + 03 = 1E1, sent as E1.
TEST(EepromRead, FramesPerKindAndDataByPosition) {
    const struct {
        uint8_t kind;
        uint8_t sub;
        std::vector<uint8_t> frame;
        const char* title;
    } cases[] = {
        {0, 0x70, Bytes({0x02, 0x00, 0x4F, 0x03, 0x70, 0x05, 0x02, 0x03, 0xCE, 0x0D}),
         "EEPROM_RDWR_CMD RX: "},
        {1, 0x72, Bytes({0x02, 0x00, 0x4F, 0x03, 0x72, 0x05, 0x02, 0x03, 0xD0, 0x0D}),
         "EEPROM_RDWR_CMD2 RX: "},
        {2, 0x73, Bytes({0x02, 0x00, 0x4F, 0x03, 0x73, 0x05, 0x02, 0x03, 0xD1, 0x0D}),
         "EEPROM_RDWR_CMD3 RX: "},
        {3, 0x83, Bytes({0x02, 0x00, 0x4F, 0x04, 0x83, 0x03, 0x05, 0x02, 0x03, 0xE5, 0x0D}),
         "EEPROM_RDWR_CMD4 RX: "},
        {254, 0x83, Bytes({0x02, 0x00, 0x4F, 0x04, 0x83, 0xFE, 0x05, 0x02, 0x03, 0xE0, 0x0D}),
         "Read Factory Init Data RX: "},
        {255, 0x83, Bytes({0x02, 0x00, 0x4F, 0x04, 0x83, 0xFF, 0x05, 0x02, 0x03, 0xE1, 0x0D}),
         "Read All EEPROM RX: "},
        {9, 0x7C, Bytes({0x02, 0x00, 0x4F, 0x03, 0x7C, 0x05, 0x02, 0x03, 0xDA, 0x0D}),
         "RC663_EEPROM_RDWR RX: "},
    };
    for (const auto& c : cases) {
        ScriptedController s;
        s.ShowEverything();
        ASSERT_EQ(s.controller->OpenPort(1), 1);
        // The bytes after the complete reply must not reach the result: the data are taken by
        // position, 2 bytes for each of the 2 words, and handed over in the order they arrived.
        s.port->ArriveAt(25, ReadReply(0x30, c.sub, 5, 2, QByteArray("\x11\x22\x33\x44", 4)) + "tail");
        std::vector<uint8_t> out;
        EXPECT_EQ(s.controller->Reader().EepromRead(c.kind, 5, 2, &out), 1) << int(c.kind);
        EXPECT_EQ(out, Bytes({0x11, 0x22, 0x33, 0x44})) << int(c.kind);
        EXPECT_EQ(Written(s), c.frame) << int(c.kind);
        EXPECT_EQ(s.log.lines[0], QString::fromUtf8(c.title));
    }
}

// The echo of sub-code, start word and count must match the request, otherwise an answer to
// another read could be taken for this one. A reply for c words needs 2c + 10 bytes, here 14, so
// 13 must fail.
TEST(EepromRead, FailsOnAnyWrongReply) {
    const QByteArray data("\x11\x22\x33\x44", 4);
    const struct {
        const char* name;
        QByteArray reply;
    } cases[] = {
        {"other start word echoed", ReadReply(0x30, 0x83, 6, 2, data)},
        {"other sub-code echoed", ReadReply(0x30, 0x70, 5, 2, data)},
        {"other count echoed", ReadReply(0x30, 0x83, 5, 1, data)},
        {"refused", ReadReply(0x34, 0x83, 5, 2, data)},
        {"one byte short (2c + 9)", ReadReply(0x30, 0x83, 5, 2, data).left(13)},
    };
    for (const auto& c : cases) {
        ScriptedController s;
        ASSERT_EQ(s.controller->OpenPort(1), 1);
        s.port->ArriveAt(25, c.reply);
        // The marker byte shows that a failed read leaves the caller's vector as it was, rather
        // than emptying or partly filling it.
        std::vector<uint8_t> out{0xEE};
        EXPECT_EQ(s.controller->Reader().EepromRead(255, 5, 2, &out), 0) << c.name;
        EXPECT_EQ(out, Bytes({0xEE})) << c.name << ": the output is untouched";
    }
}

// An EEPROM write whose answer is lost or damaged may or may not have been done: what is there is read back
// first, and the write repeated (once) only when the words differ.
TEST(EepromWrite, AWriteWhoseAnswerWasLostIsReadBackBeforeItIsRepeated) {
    const uint16_t words[] = {0x1234, 0xABCD};
    // The two words as they lie in the EEPROM, low byte first. The read-back has to find exactly
    // these bytes for the write to count as done.
    const QByteArray asWritten("\x34\x12\xCD\xAB", 4);
    const QByteArray other("\x00\x00\x00\x00", 4);
    QByteArray damagedAck = Accepted(QByteArray("\x83\x01", 2));
    damagedAck[6] = 0x00;  // its sum no longer adds up
    const struct {
        const char* name;
        // Indexed by the number of the write, so the second entry answers the repeat. When the
        // list runs out, no answer comes, as with an empty entry.
        std::vector<QByteArray> writeAnswers;  // per write; empty: none comes
        std::vector<QByteArray> readData;      // the words each read-back finds
        int expected;
        const char* sent;  // W: a write, R: a read
        // Counts writes left without a usable answer, not repeats sent: "WR" counts 1 although the
        // write was not repeated, and "WRWR" counts 2. A refusal is an answer, so it counts 0 and
        // leads to no read-back.
        int retries;
    } cases[] = {
        {"lost, found written", {{}}, {asWritten}, 1, "WR", 1},
        {"damaged, found written", {damagedAck}, {asWritten}, 1, "WR", 1},
        {"lost, not written: written again", {{}, Accepted(QByteArray("\x83\x01", 2))}, {other}, 1, "WRW", 1},
        {"lost twice, never written", {{}, {}}, {other, other}, 0, "WRWR", 2},
        {"refused: the R/W's answer", {ReaderReply(0x34, QByteArray("\x83\x01", 2))}, {}, 0, "W", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedController s;
        ASSERT_EQ(s.controller->OpenPort(1), 1);
        std::string sent;
        size_t writes = 0, reads = 0;
        s.port->onWrite = [&](const std::vector<uint8_t>& frame) {
            if (frame.size() < 3) return;
            // The letter tells the two commands apart: 0x4E is the write, and whatever else is
            // sent here is taken for the read-back.
            if (frame[2] == 0x4E) {
                sent += 'W';
                if (writes < c.writeAnswers.size() && !c.writeAnswers[writes].isEmpty())
                    s.port->ArriveAfter(3, c.writeAnswers[writes]);
                ++writes;
            } else {
                sent += 'R';
                // The echo has to match the read-back of kind 1: sub-code 0x72, start word 3, 2
                // words. Any other echo would make the read itself fail instead of showing what
                // the EEPROM holds.
                if (reads < c.readData.size())
                    s.port->ArriveAfter(3, ReadReply(0x30, 0x72, 3, 2, c.readData[reads]));
                ++reads;
            }
        };
        EXPECT_EQ(s.controller->Reader().EepromWrite(1, 3, words), c.expected);
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(s.controller->Retries().Of(RetryCause::EepromWrite), c.retries);
    }
}

TEST(PassThroughCmd, WaitsForTheWholeReplyThenKeepsBytesFromThree) {
    // A one-byte body gives 8 bytes in all, so the frame around the body takes 7 and these 8 bytes
    // make 15.
    const QByteArray reply = Accepted(QByteArray("\x84\x01\x02\x03\x04\x05\x06\x07", 8));  // 15 bytes
    ASSERT_EQ(reply.size(), 15);
    const uint8_t data[] = {0x84, 0x00};
    {
        ScriptedController s;
        ASSERT_EQ(s.controller->OpenPort(1), 1);
        s.port->ArriveAt(40, reply.left(14));
        // Goes in as the length of the whole reply to wait for and comes back as the number of
        // bytes kept. After a failure it still holds the 15.
        size_t length = 15;
        std::vector<uint8_t> out;
        EXPECT_EQ(s.controller->Reader().PassThroughCmd(0x4F, data, &length, &out), 0);
        EXPECT_GE(s.clock.TickMs(), 1000u);
        // The wait is polled, so it may overrun the 1000 ms by a sleep or so, but not by another
        // full wait.
        EXPECT_LT(s.clock.TickMs(), 1000u + 2 * timeouts::kPollSleepMs);
        EXPECT_EQ(length, 15u);
        EXPECT_EQ(Written(s), Bytes({0x02, 0x00, 0x4F, 0x02, 0x84, 0x00, 0x03, 0xDA, 0x0D}));
    }
    {
        ScriptedController s;
        ASSERT_EQ(s.controller->OpenPort(1), 1);
        s.port->ArriveAt(40, reply);
        size_t length = 15;
        std::vector<uint8_t> out;
        EXPECT_EQ(s.controller->Reader().PassThroughCmd(0x4F, data, &length, &out), 1);
        // 15 received less the 3 dropped from the front; the closing bytes of the frame stay in
        // the output.
        EXPECT_EQ(length, 12u);
        EXPECT_EQ(out, std::vector<uint8_t>(reply.begin() + 3, reply.end()));
    }
}

// A scripted R/W for the EEPROM procedures: two 62-word blocks, reads echo, writes land.
struct EepromPeer {
    // The block read as kind 254. Write frames do not change it, only the initialisation does.
    std::array<uint8_t, 124> factory{};
    // The block read as kind 255, and the target of each write frame, whatever its area.
    std::array<uint8_t, 124> all{};
    std::array<uint8_t, 124>
        defaults{};  // what the initialisation puts into the factory block's firmware words
    bool refuseInit = false;
    uint16_t power = 245;
    uint16_t refPower = 260;
    std::vector<std::vector<uint8_t>> frames;

    // Stores the frame before answering, so refused commands are recorded too. The answer is
    // chosen by the letter at index 2 and the sub-code at index 4; the frame must be long enough
    // for both.
    QByteArray operator()(const std::vector<uint8_t>& f) {
        frames.push_back(f);
        const uint8_t letter = f[2];
        const uint8_t sub = f[4];
        if (letter == 0x4E && sub == 0x9E) return Accepted(QByteArray(2, '\0'));
        if (letter == 0x4F && sub == 0x84) {
            QByteArray d("\x84\x00", 2);  // reply bytes 4 and 5; the power values follow at 6 and 8
            d.append(char(power & 0xFF)).append(char(power >> 8));
            d.append(char(refPower & 0xFF)).append(char(refPower >> 8));
            d.append(QByteArray(2, '\0'));
            return Accepted(d);  // 15 bytes
        }
        if (letter == 0x4E && sub == 0x71) {
            if (refuseInit) return ReaderReply(0x34, QByteArray(1, char(0x71)));
            // The initialisation changes the factory block at these four bytes and from 78 to the
            // end, then copies it over the other block. Whatever the user had set there is lost,
            // which is what the write-back has to undo.
            for (size_t i : {50, 51, 62, 63}) factory[i] = defaults[i];
            for (size_t i = 78; i < 124; ++i) factory[i] = defaults[i];
            all = factory;
            return Accepted(QByteArray(1, char(0x71)));
        }
        if (letter == 0x4F && sub == 0x83) {
            const auto& block = f[5] == 254 ? factory : all;
            // Start words count from 1: word 1 is byte 0, and a read of 62 words from there covers
            // all 124 bytes.
            const size_t from = 2 * (f[6] - 1);
            const QByteArray d(reinterpret_cast<const char*>(block.data() + from), 2 * f[7]);
            QByteArray body;
            body.append(char(0x83)).append(char(f[6])).append(char(f[7])).append(d);
            return Accepted(body);
        }
        if (letter == 0x4E && sub == 0x83) {
            // Byte offset of each area within the block. Area 1, word 3 lands at 40 + 2 * 2 = 44.
            // The kind must be in the map, since at() throws for any other.
            static const std::map<uint8_t, size_t> kOffset{{0, 0}, {1, 40}, {2, 60}, {3, 76}, {255, 0}};
            const size_t base = kOffset.at(f[5]) + 2 * (f[6] - 1);
            // The data start at index 8, behind kind, start word and count, and go into the all
            // block alone.
            for (size_t i = 0; i < 2u * f[7]; ++i) all[base + i] = f[8 + i];
            return Accepted(QByteArray(1, char(0x83)));
        }
        return ReaderReply(0x31, QByteArray(1, char(sub)));
    }
};

// Matches writes of any kind. The same sub-code under 0x4F is a read, and the initialisation
// (0x71) does not match, so a test that must rule it out has to check for it separately.
bool IsEepromWrite(const std::vector<uint8_t>& f) {
    return f[2] == 0x4E && f[4] == 0x83;
}

// Both limits belong to the accepted range: 200 and 300 are stored as read, 199 and 301 become
// 250.
TEST(ReadPowerValues, KeepsAReferenceFrom200To300ElseStores250) {
    const struct {
        uint16_t read;
        uint16_t stored;
    } cases[] = {{199, 250}, {200, 200}, {300, 300}, {301, 250}, {0, 250}};
    for (const auto& c : cases) {
        ScriptedController s;
        EepromPeer peer;
        peer.refPower = c.read;
        // std::ref makes the port call this very object. A copied peer would collect the frames
        // and EEPROM contents where the test could not see them.
        s.port->responder = std::ref(peer);
        s.controller->Log().SetDebugDisplay(true);
        ASSERT_EQ(s.controller->OpenPort(1), 1);
        MainLogRecorder log;
        RunGetPowerCommand(*s.controller, log.Fn());
        // Transmitter command, power read, reference write, in this order. The checks below rely
        // on the write being the third.
        ASSERT_EQ(peer.frames.size(), 3u);
        const auto& write = peer.frames[2];
        EXPECT_EQ(std::vector<uint8_t>(write.begin(), write.begin() + 8),
                  Bytes({0x02, 0x00, 0x4E, 0x06, 0x83, 0xFF, 0x29, 0x01}));
        EXPECT_EQ(write[8] | (write[9] << 8), c.stored) << c.read;
        // The log shows the reference as it was read, even when 250 is stored in its place. Of the
        // three lines only the outcome is forced.
        EXPECT_EQ(log.all, (QStringList{QStringLiteral("POWER       : 245"),
                                        QStringLiteral("REF POWER   : ") + QString::number(c.read),
                                        QStringLiteral("Set PowerRef : OK")}));
        EXPECT_EQ(log.forced, QStringList{QStringLiteral("Set PowerRef : OK")});
    }
}

TEST(ReadPowerValues, StopsWhenTheTransmitterRefuses) {
    ScriptedController s;
    ASSERT_EQ(s.controller->OpenPort(1), 1);
    s.port->responder = [](const std::vector<uint8_t>&) { return ReaderReply(0x31, QByteArray(2, '\0')); };
    MainLogRecorder log;
    RunGetPowerCommand(*s.controller, log.Fn());
    // One 9-byte frame and nothing after it: without the transmitter's consent the power is not
    // read and no reference is written.
    EXPECT_EQ(s.port->written.size(), 9u);  // only the transmitter frame
    EXPECT_EQ(log.forced, QStringList{QStringLiteral("Set PowerRef : NG")});
}

// Steps of 7 modulo 256 do not repeat within 124 bytes, so data shifted to a wrong offset cannot
// match. Blocks from the different seeds used here differ at every index: seeds 1 and 100 are 99
// apart throughout.
std::array<uint8_t, 124> Pattern(uint8_t seed) {
    std::array<uint8_t, 124> block{};
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(seed + 7 * i);
    return block;
}

TEST(RestoreEeprom, WritesTheSavedDataBackOverTheInitialisedEeprom) {
    QTemporaryDir backups;
    ScriptedController s;
    EepromPeer peer;
    peer.factory = Pattern(1);
    peer.all = Pattern(100);
    peer.defaults = Pattern(200);
    // Copied now because the initialisation and the write-back both change peer.all.
    const auto savedAll = peer.all;
    s.port->responder = std::ref(peer);
    ASSERT_EQ(s.controller->OpenPort(1), 1);
    MainLogRecorder log;
    EXPECT_EQ(RestoreEeprom(*s.controller, log.Fn(), backups.path()), 1);
    auto expected = savedAll;
    // These bytes, and those from 78 on, must end up as the initialisation left them and not as
    // they were saved. The write-back covers the whole block, so it has to carry the module's new
    // values there.
    for (size_t i : {50, 51, 62, 63}) expected[i] = peer.defaults[i];
    for (size_t i = 78; i < 124; ++i) expected[i] = peer.defaults[i];
    EXPECT_EQ(peer.all, expected);
    // factory block first as all data, then the four areas
    std::vector<std::pair<int, int>> writes;
    for (const auto& f : peer.frames)
        if (IsEepromWrite(f)) writes.push_back({f[5], f[7]});
    // Pairs of kind and word count. The four areas together have 20 + 10 + 8 + 24 = 62 words, the
    // whole block again, so the saved data replace the factory data written first.
    EXPECT_EQ(writes, (std::vector<std::pair<int, int>>{{255, 62}, {0, 20}, {1, 10}, {2, 8}, {3, 24}}));
    // The backup's path is always shown: it is what a failed or cut-off write-back is recovered from.
    ASSERT_EQ(log.forced.size(), 1);
    EXPECT_TRUE(log.forced[0].startsWith(QStringLiteral("EEPROM BACKUP : ")));
    EXPECT_TRUE(log.forced[0].endsWith(QStringLiteral(".txt")));
}

// A backup file written by the restore, given back: the same writes as the restore's own write-back.
TEST(RestoreFromBackup, WritesTheFilesBlocksBackAsTheRestoreDoes) {
    const QDateTime when = QDateTime::fromString(QStringLiteral("2026-12-17T08:00:00"), Qt::ISODate);
    QString error;
    // Writing and parsing must be exact inverses, since the parsed blocks are what goes back into
    // the module.
    const auto parsed = eeprom::ParseBackupText(eeprom::BackupText(Pattern(1), Pattern(100), when), &error);
    ASSERT_TRUE(parsed) << error.toStdString();
    EXPECT_EQ(parsed->factory, Pattern(1));
    EXPECT_EQ(parsed->all, Pattern(100));

    ScriptedController s;
    EepromPeer peer;
    peer.factory = Pattern(1);
    peer.all = Pattern(7);  // what a cut-off restore left: initialised, user settings gone
    peer.defaults = Pattern(200);
    s.port->responder = std::ref(peer);
    ASSERT_EQ(s.controller->OpenPort(1), 1);
    MainLogRecorder log;
    EXPECT_EQ(RunRestoreFromBackupCommand(*s.controller, log.Fn(), *parsed), 1);
    auto expected = Pattern(100);
    for (size_t i : {50, 51, 62, 63}) expected[i] = peer.defaults[i];
    for (size_t i = 78; i < 124; ++i) expected[i] = peer.defaults[i];
    EXPECT_EQ(peer.all, expected);
    // The outcome is the sole forced line: unlike the restore, this command announces no backup
    // file.
    EXPECT_EQ(log.forced, QStringList{QStringLiteral(" : OK")});
}

// The module's own factory data decide: bytes the initialisation takes from the firmware may differ (the
// backup was taken under another firmware), any other byte means another module's backup, refused before
// the initialisation or any write.
TEST(RestoreFromBackup, AnotherModulesBackupIsRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* name;
        std::vector<size_t> changed;  // bytes of the module's factory block that differ from the backup's
        int result;
        // The lowest differing byte that belongs to the module itself. With {52, 100} it is 52,
        // because byte 100 is among those the initialisation decides; 77 is the last one before
        // that range begins at 78.
        int mismatchAt;  // the byte the reason names (-1: none)
    } cases[] = {
        {"Same", {}, 1, -1},
        {"OnlyWhatTheInitialisationDecides", {50, 51, 62, 63, 78, 100, 123}, 1, -1},
        {"FirstByte", {0}, 0, 0},
        {"BetweenTheDecidedOnes", {52, 100}, 0, 52},
        {"LastOwnByte", {77}, 0, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const eeprom::BackupBlocks backup{Pattern(1), Pattern(100)};
        ScriptedController s;
        EepromPeer peer;
        peer.factory = Pattern(1);
        // XOR with a nonzero value changes the byte whatever it was, so each listed index is a
        // real difference.
        for (const size_t i : c.changed) peer.factory[i] = static_cast<uint8_t>(peer.factory[i] ^ 0x5A);
        peer.all = Pattern(7);
        peer.defaults = Pattern(200);
        s.port->responder = std::ref(peer);
        ASSERT_EQ(s.controller->OpenPort(1), 1);
        MainLogRecorder log;
        EXPECT_EQ(RunRestoreFromBackupCommand(*s.controller, log.Fn(), backup), c.result);
        // The initialisation counts as writing here, because it wipes the user settings just as a
        // write frame would overwrite them.
        const bool written = std::any_of(peer.frames.begin(), peer.frames.end(), [](const auto& f) {
            return IsEepromWrite(f) || (f[2] == 0x4E && f[4] == 0x71);
        });
        EXPECT_EQ(written, c.result == 1);
        const LinkFailure& failure = s.controller->LastFailure();
        EXPECT_EQ(failure.kind == LinkFailureKind::BackupMismatch, c.mismatchAt >= 0);
        if (c.mismatchAt >= 0) {
            // The blank after the number keeps a longer one from matching: "at byte 5" would also
            // be found in "at byte 52".
            EXPECT_TRUE(failure.detail.English().contains(QStringLiteral("at byte %1 ").arg(c.mismatchAt)))
                << failure.detail.English().toStdString();
            EXPECT_EQ(peer.all, Pattern(7));
        }
    }
}

TEST(RestoreFromBackup, ATextThatIsNoBackupIsRefusedWithItsReason) {
    const QDateTime when = QDateTime::fromString(QStringLiteral("2026-12-17T08:00:00"), Qt::ISODate);
    const QString good = eeprom::BackupText(Pattern(1), Pattern(100), when);
    QString shortLine = good;
    // The line break in front ties the match to the start of a line. The dump is one byte shorter
    // afterwards and everything else stays as it was, so only the length check can object.
    shortLine.replace(QStringLiteral("\n") + HexDump(QString(), Pattern(100).data(), 124),
                      QStringLiteral("\n") + HexDump(QString(), Pattern(100).data(), 123));
    QString badByte = good;
    // Pattern(1) begins with 01 08; G is no hex digit, so the message has to quote the faulty item
    // itself.
    badByte.replace(HexDump(QString(), Pattern(1).data(), 2), QStringLiteral("0G 08 "));
    const struct {
        const char* name;
        QString text;
        const char* reason;
    } cases[] = {
        {"Empty", QString(), "missing"},
        {"OtherText", QStringLiteral(":10000000FFFF\n"), "missing"},
        {"OnlyOneBlock", good.left(good.indexOf(QStringLiteral("AllEepromData"))),
         "AllEepromData (kind 255) is missing"},
        {"ShortBlock", shortLine, "123 bytes"},
        {"NotAByte", badByte, "'0G'"},
        {"BlockTwice", good + good, "twice"},
    };
    // The parser must return nothing and also say why, so that each kind of damage can be told
    // from the others.
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(eeprom::ParseBackupText(c.text, &error)) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.name << ": " << error.toStdString();
    }
}

TEST(RestoreEeprom, RefusedInitialisationWritesNothingBackAndNamesTheBackup) {
    QTemporaryDir backups;
    ScriptedController s;
    EepromPeer peer;
    peer.factory = Pattern(1);
    peer.all = Pattern(100);
    peer.refuseInit = true;
    s.port->responder = std::ref(peer);
    ASSERT_EQ(s.controller->OpenPort(1), 1);
    MainLogRecorder log;
    RunRestoreEepromCommand(*s.controller, log.Fn(), backups.path());
    // The refusal has to stop the procedure before the write-back, which leaves the user's block
    // as it was read.
    for (const auto& f : peer.frames) EXPECT_FALSE(IsEepromWrite(f));
    EXPECT_EQ(peer.all, Pattern(100));
    const QStringList files = QDir(backups.path()).entryList(QDir::Files);
    // The file is there although the restore failed, which proves that the backup is saved before
    // the initialisation is tried.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^vk6-eeprom-\\d{8}-\\d{6}\\.txt$")).match(files[0]).hasMatch());
    const QString path = QDir(backups.path()).filePath(files[0]);
    ASSERT_EQ(log.forced.size(), 2);
    // The log shows the path with the platform's own separators, so the Qt path with forward
    // slashes has to be converted before comparing.
    EXPECT_TRUE(log.forced[0].endsWith(QDir::toNativeSeparators(path)));
    EXPECT_EQ(log.forced[1], QStringLiteral(" : NG"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const auto factory = Pattern(1);
    const auto all = Pattern(100);
    // Each block must appear as one unbroken dump, the form from which ParseBackupText reads it
    // back.
    EXPECT_TRUE(text.contains(HexDump(QString(), factory.data(), factory.size())));
    EXPECT_TRUE(text.contains(HexDump(QString(), all.data(), all.size())));
}

TEST(RestoreEeprom, WithoutABackupTheEepromIsNotTouched) {
    QTemporaryDir dir;
    // A plain file where the backup directory's parent should be makes creating the directory fail
    // on any platform, without relying on access rights.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScriptedController s;
    EepromPeer peer;
    s.port->responder = std::ref(peer);
    ASSERT_EQ(s.controller->OpenPort(1), 1);
    MainLogRecorder log;
    // a directory that cannot be created: its parent is a file
    EXPECT_EQ(RestoreEeprom(*s.controller, log.Fn(), blocker.fileName() + QStringLiteral("/sub")), 0);
    ASSERT_EQ(peer.frames.size(), 2u);  // the two reads, no initialisation
    ASSERT_EQ(log.forced.size(), 1);
    EXPECT_TRUE(log.forced[0].startsWith(QStringLiteral("EEPROM BACKUP : NG ")));
}

TEST(RestoreEeprom, ScanModeSettingSelectsTheInitialisationFrame) {
    for (const bool scanMode : {false, true}) {
        QTemporaryDir backups;
        WriterSettings settings;
        // With this setting the initialisation frame carries an extra data byte 01, so its length
        // goes from 1 to 2 and its sum from C5 to C7. It is set before the controller is built,
        // which receives the settings on construction.
        settings.main.scanModeInit = scanMode;
        ScriptedController s(settings);
        EepromPeer peer;
        s.port->responder = std::ref(peer);
        ASSERT_EQ(s.controller->OpenPort(1), 1);
        MainLogRecorder log;
        EXPECT_EQ(RestoreEeprom(*s.controller, log.Fn(), backups.path()), 1);
        ASSERT_GE(peer.frames.size(), 3u);
        // Index 2 because the two block reads for the backup come first.
        EXPECT_EQ(peer.frames[2], scanMode ? Bytes({0x02, 0x00, 0x4E, 0x02, 0x71, 0x01, 0x03, 0xC7, 0x0D})
                                           : Bytes({0x02, 0x00, 0x4E, 0x01, 0x71, 0x03, 0xC5, 0x0D}));
    }
}

TEST(FactoryDataRead, LogsTheBlockOrNG) {
    for (const bool answers : {true, false}) {
        ScriptedController s;
        EepromPeer peer;
        peer.factory = Pattern(3);
        // Without a responder the read gets no answer at all, and the command must log NG rather
        // than an empty dump.
        if (answers) s.port->responder = std::ref(peer);
        ASSERT_EQ(s.controller->OpenPort(1), 1);
        MainLogRecorder log;
        RunFactoryDataReadCommand(*s.controller, log.Fn());
        if (answers) {
            // Kind FE from word 1 with 3E = 62 words, the complete factory block in a single read.
            // The sum is 218, sent as 18.
            EXPECT_EQ(s.port->written,
                      Bytes({0x02, 0x00, 0x4F, 0x04, 0x83, 0xFE, 0x01, 0x3E, 0x03, 0x18, 0x0D}));
            EXPECT_EQ(log.forced, (QStringList{QStringLiteral("EEPROM_FACTALLDATA : OK"),
                                               HexDump(QString(), peer.factory.data(), 124)}));
        } else {
            EXPECT_EQ(log.forced, QStringList{QStringLiteral("EEPROM_FACTALLDATA : NG")});
        }
    }
}

}  // namespace
