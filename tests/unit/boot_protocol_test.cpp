// Boot link primitives and boot commands against a scripted target on the manual clock.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/controller_fixture.h"
#include "writer/boot/boot_frame.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies with an explicit length, so 0x00 bytes inside a reply are kept instead of ending it.
QByteArray Q(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A reply frame: code, size, data, BootSum.
Bytes Inquiry(uint8_t code, const Bytes& data) {
    // Built byte by byte: GCC 12 warns falsely about a vector insert here at -O2.
    Bytes frame{code, static_cast<uint8_t>(data.size())};
    for (const uint8_t byte : data) frame.push_back(byte);
    // The checksum covers the code, the size and the data: for 31 02 01 00 the sum is 34 and CC is
    // appended.
    frame.push_back(BootSum(frame));
    return frame;
}

// A controller with its port open and a target that stays silent until a test scripts an answer.
// Debug display is on so that detail lines reach the log as well; the byte dumps are off so that
// they don't mix with them.
struct BootTarget : ScriptedController {
    explicit BootTarget(int32_t cpuKind = cpu_kind::kRX231) : ScriptedController(WithCpu(cpuKind)) {
        controller->Log().SetDebugDisplay(true);
        controller->Log().SetTransmitLog(false);
        controller->Log().SetReceiveLog(false);
        EXPECT_EQ(controller->OpenPort(1), 1);
    }
    // Static because it runs while the base class is still being constructed, before there is an
    // object to call it on. The CPU kind has to be in the settings by then.
    static WriterSettings WithCpu(int32_t cpuKind) {
        WriterSettings settings;
        settings.block.cpuKind = cpuKind;
        return settings;
    }
    // Answers the next write with these bytes after a delay.
    void AnswerNextWith(const Bytes& reply, uint32_t delayMs = 5) {
        // Serves one write and then clears itself, so a repeated frame finds a silent target.
        port->onWrite = [this, reply, delayMs](const Bytes&) {
            port->ArriveAfter(delayMs, Q(reply));
            port->onWrite = nullptr;
        };
    }
    // Answers each write with the next of these replies (none left: silence); the writes go to `frames`.
    void AnswerInTurn(std::vector<Bytes> replies, std::vector<Bytes>* frames) {
        // Shared so that the callback can be copied: all copies then take from the same queue
        // instead of each starting over with its own.
        auto left = std::make_shared<std::vector<Bytes>>(std::move(replies));
        port->onWrite = [this, left, frames](const Bytes& frame) {
            // Recorded before the check for remaining replies, so frames that meet silence are
            // counted too. An empty entry in the queue also uses up a turn and stands for one
            // missing answer.
            frames->push_back(frame);
            if (left->empty()) return;
            port->ArriveAfter(3, Q(left->front()));
            left->erase(left->begin());
        };
    }
};

TEST(BootSum, TwosComplementOfTheSum) {
    // The sum is taken modulo 256 and negated: 11 + 01 is 12, which gives EE. 80 + 80 wraps to 00,
    // whose complement is 00 again.
    EXPECT_EQ(BootSum(Bytes{0x11, 0x01, 0x00}), 0xEE);
    EXPECT_EQ(BootSum(Bytes{0x80, 0x80}), 0x00);
    EXPECT_EQ(BootSum(Bytes{}), 0x00);
}

TEST(BootFrames, FixedFramesByteForByte) {
    // The address FFFFFFFF ends programming, so the page passed with it is left out and the frame
    // has just the command, the address and the checksum. With a real address it is 1 + 4 + 256 +
    // 1 = 262 bytes.
    EXPECT_EQ(Program256Frame(0xFFFFFFFF, Bytes(256, 0x12)), (Bytes{0x50, 0xFF, 0xFF, 0xFF, 0xFF, 0xB4}));
    EXPECT_EQ(Program256Frame(0xFFFC0000, Bytes(256, 0x00)).size(), 262u);
    EXPECT_EQ(BootFrame(0x58, Bytes{0xFF}), (Bytes{0x58, 0x01, 0xFF, 0xA8}));
    EXPECT_EQ(BootFrame(0x11, Bytes{0x00}), (Bytes{0x11, 0x01, 0x00, 0xEE}));
    EXPECT_EQ(NewBitRateFrame(1152, 1356, 4, 2),
              (Bytes{0x3F, 0x07, 0x04, 0x80, 0x05, 0x4C, 0x02, 0x04, 0x02, 0xDD}));
    // The last argument picks the alternate command code FF. The nine data bytes are the area
    // byte, a four-byte address and a four-byte length, where 256 is 00 00 01 00.
    EXPECT_EQ(MemoryReadFrame(0x01, 0xFFFA0000, 256, true),
              (Bytes{0xFF, 0x09, 0x01, 0xFF, 0xFA, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0xFD}));
    EXPECT_EQ(BootFrame(0x10, Bytes{'8', 'a', '0', '2'}), (Bytes{0x10, 0x04, 0x38, 0x61, 0x30, 0x32, 0xF1}));
}

TEST(BitRateMatch, SendsZerosUntilTheTargetAnswersThenConfirms) {
    BootTarget t;
    // The answer arrives in the pause after the third 0x00 (sent at 100, 150, 200 ms).
    t.port->ArriveAt(225, QByteArray(1, '\x00'));
    t.port->onWrite = [&t](const Bytes& block) {
        // Only the 0x55 is answered with E6. The zeros get no reply from here, since the target's
        // first answer is already set for 225 ms.
        if (block == Bytes{0x55}) t.port->ArriveAfter(3, QByteArray(1, '\xE6'));
    };
    EXPECT_EQ(t.controller->BitRateMatch(), 1);
    EXPECT_EQ(t.port->written, (Bytes{0x00, 0x00, 0x00, 0x55}));
}

TEST(BitRateMatch, Failures) {
    const struct {
        const char* name;
        QByteArray firstAnswer;  // empty: silent target
        QByteArray confirm;      // empty: no answer to 0x55
        // Shows where the match gives up: after a wrong first answer no 0x55 may follow, and after
        // a missing or wrong confirmation nothing more is sent.
        Bytes expectedWire;
    } cases[] = {
        {"silent target gets exactly 30 zeros", {}, {}, Bytes(30, 0x00)},
        {"a first answer other than 0x00", QByteArray(1, '\xFF'), {}, Bytes{0x00}},
        {"a wrong confirmation", QByteArray(1, '\x00'), QByteArray(1, '\xE7'), Bytes{0x00, 0x55}},
        {"no confirmation", QByteArray(1, '\x00'), {}, Bytes{0x00, 0x55}},
    };
    for (const auto& c : cases) {
        BootTarget t;
        // 120 ms falls between the first zero at 100 ms and the second at 150 ms, so a single zero
        // is on the wire when the answer is seen.
        if (!c.firstAnswer.isEmpty()) t.port->ArriveAt(120, c.firstAnswer);
        t.port->onWrite = [&t, &c](const Bytes& block) {
            if (block == Bytes{0x55} && !c.confirm.isEmpty()) t.port->ArriveAfter(3, c.confirm);
        };
        EXPECT_EQ(t.controller->BitRateMatch(), 0) << c.name;
        EXPECT_EQ(t.port->written, c.expectedWire) << c.name;
    }
}

TEST(WaitAck, ErrorResponsesAndTheirCodes) {
    const struct {
        QByteArray reply;
        int expected;
        QStringList log;
        // The moment the wait ends. An acknowledgement or a complete error response ends it at
        // once, at 5 ms. With the error code missing it takes 1005 ms: 5 until the first byte,
        // then a full 1000 for the second.
        uint32_t endsAt;
    } cases[] = {
        {QByteArray(1, '\x06'), 1, {}, 5},
        {QByteArray("\xD0\x29", 2), 0, {QStringLiteral("エラーコード: 29")}, 5},
        {QByteArray(1, '\xD0'), 0, {}, 1005},  // second byte never comes: silent, at the timeout
    };
    for (const auto& c : cases) {
        BootTarget t;
        t.port->ArriveAt(5, c.reply);
        EXPECT_EQ(t.controller->Boot().WaitAck(0x06, 1000), c.expected);
        EXPECT_EQ(t.log.lines, c.log);
        EXPECT_EQ(t.clock.TickMs(), c.endsAt);
    }
}

TEST(ReadInquiryReply, ChecksHeaderCodeAndSumWithOneTimeout) {
    const Bytes good = Inquiry(0x31, {0x01, 0x00});
    Bytes badSum = good;
    // Flipping one bit is enough to make the checksum wrong while code, size and length stay
    // right.
    badSum.back() ^= 1;
    const struct {
        const char* name;
        std::vector<std::pair<uint32_t, Bytes>> arrivals;
        int expected;
        size_t total;  // 0: left untouched
        // In the last case the header comes at 900 ms and the wait still ends at 1000, not 1900:
        // the body gets what is left of the one timeout, and its arrival at 1005 is too late.
        uint32_t endsAt;
    } cases[] = {
        {"complete reply", {{5, good}}, 1, 5, 5},
        {"error response fails at once", {{5, Bytes{0xA1, 0x35}}}, 0, 0, 5},
        {"bad checksum still reports its length", {{5, badSum}}, 0, 5, 5},
        {"header at 900 ms, body late: one timeout covers both",
         {{900, Bytes{0x31, 0x02}}, {1005, Bytes{1, 0, 0xCC}}},
         0,
         0,
         1000},
    };
    for (const auto& c : cases) {
        BootTarget t;
        for (const auto& [tick, bytes] : c.arrivals) t.port->ArriveAt(tick, Q(bytes));
        // Room for the largest reply a one-byte size can announce: code, size, 255 data bytes and
        // checksum make 258.
        std::array<uint8_t, 258> buffer{};
        size_t total = 0;
        EXPECT_EQ(t.controller->Boot().ReadInquiryReply(0x31, 1000, &total, buffer), c.expected) << c.name;
        EXPECT_EQ(total, c.total) << c.name;
        EXPECT_EQ(t.clock.TickMs(), c.endsAt) << c.name;
    }
}

TEST(ReadLongReply, SizesChecksumsAndTheBufferLimit) {
    // The long form has a four-byte size, high byte first: 00 00 01 00 is 256. With the five
    // header bytes and the checksum the reply is 262 bytes long.
    Bytes reply{0x52, 0x00, 0x00, 0x01, 0x00};
    for (int i = 0; i < 256; ++i) reply.push_back(static_cast<uint8_t>(i));
    reply.push_back(BootSum(reply));
    {
        BootTarget t;
        // The last byte is held back until 50 ms, so the read has to wait for the announced length
        // and not be content with what is there. The end time checked below shows it finished with
        // that byte.
        t.port->ArriveAt(5, Q(Bytes(reply.begin(), reply.end() - 1)));  // 261 of 262 bytes
        t.port->ArriveAt(50, Q(Bytes{reply.back()}));
        size_t total = 0;
        EXPECT_EQ(t.controller->Boot().ReadLongReply(0x52, 3000, &total), 1);
        EXPECT_EQ(total, 262u);
        EXPECT_EQ(t.controller->Boot().ReplyBuffer()[5 + 255], 255);
        EXPECT_EQ(t.clock.TickMs(), 50u);
    }
    {
        // A two-byte error response cannot fill the 5-byte header: the read waits out its 3000 ms.
        BootTarget t;
        t.port->ArriveAt(5, Q(Bytes{0xD2, 0x2A}));
        size_t total = 0;
        EXPECT_EQ(t.controller->Boot().ReadLongReply(0x52, 3000, &total), 0);
        EXPECT_GE(t.clock.TickMs(), 3000u);
        EXPECT_LE(t.clock.TickMs(), 3010u);
    }
    {
        // A size beyond the buffer fails without taking a byte.
        BootTarget t;
        t.port->ArriveAt(5, Q(Bytes{0x52, 0x00, 0x00, 0x04, 0xFB, 0x00, 0x00}));  // 1275 data bytes
        size_t total = 0;
        // A known filler, so that a single byte copied into the buffer would show.
        t.controller->Boot().ReplyBuffer().fill(0xAA);
        EXPECT_EQ(t.controller->Boot().ReadLongReply(0x52, 3000, &total), 0);
        // All seven bytes are still waiting: the header is examined in the receive queue and the
        // size refused before anything is taken out.
        EXPECT_EQ(t.controller->Link().RxAvailable(), 7u);
        EXPECT_EQ(t.controller->Boot().ReplyBuffer()[0], 0xAA);
    }
}

TEST(BootCommands, AcknowledgementsPerCpuKind) {
    using Command = bool (*)(TFlashWrRXCont&);
    // The lambdas capture nothing, so they convert to the plain function pointer that the table
    // holds.
    const Command deviceSelection = [](TFlashWrRXCont& c) {
        return c.Boot().DeviceSelection({'8', 'a', '0', '2'});
    };
    const Command idCheck = [](TFlashWrRXCont& c) { return c.Boot().IdCodeCheck(c.Keys().primaryIdCode); };
    // The same answer is right for one CPU and wrong for the other. RX231 acknowledges the device
    // selection with 46 and the ID code with 06; RX630 uses 06 and 26. Each pair is tried both
    // ways so that a swapped or too generous check fails.
    const struct {
        const char* name;
        Command command;
        int32_t cpu;
        uint8_t answer;
        int expected;
    } cases[] = {
        {"device RX231 0x46", deviceSelection, cpu_kind::kRX231, 0x46, 1},
        {"device RX231 0x06", deviceSelection, cpu_kind::kRX231, 0x06, 0},
        {"device RX630 0x06", deviceSelection, cpu_kind::kRX630, 0x06, 1},
        {"device RX630 0x46", deviceSelection, cpu_kind::kRX630, 0x46, 0},
        {"id RX630 0x26", idCheck, cpu_kind::kRX630, 0x26, 1},
        {"id RX231 0x26", idCheck, cpu_kind::kRX231, 0x26, 0},
        {"id RX231 0x06", idCheck, cpu_kind::kRX231, 0x06, 1},
    };
    for (const auto& c : cases) {
        BootTarget t(c.cpu);
        t.AnswerNextWith({c.answer});
        EXPECT_EQ(c.command(*t.controller), c.expected) << c.name;
    }
}

TEST(BootCommands, ProgramEraseTransitionReportsItsStatusByte) {
    const struct {
        int32_t cpu;
        Bytes answer;
        int expected;
        // The status is reported even when the call fails: 26 is refused on RX231 but still handed
        // back. Without an answer it is 00.
        uint8_t status;
    } cases[] = {
        {cpu_kind::kRX231, {0x16}, 1, 0x16}, {cpu_kind::kRX630, {0x16}, 1, 0x16},
        {cpu_kind::kRX63T, {0x26}, 1, 0x26}, {cpu_kind::kRX231, {0x26}, 0, 0x26},
        {cpu_kind::kRX231, {0x06}, 1, 0x06}, {cpu_kind::kRX231, {}, 0, 0x00},
    };
    for (const auto& c : cases) {
        BootTarget t(c.cpu);
        if (!c.answer.empty()) t.AnswerNextWith(c.answer);
        // A value none of the cases expects, so a call that left the status unwritten would be
        // noticed.
        uint8_t status = 0xEE;
        EXPECT_EQ(t.controller->Boot().ProgramEraseStateTransition(&status), c.expected);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(t.port->written, Bytes{0x40});
    }
}

TEST(BootCommands, IdCodeIsSentButNeverDumped) {
    BootTarget t;
    // The fixture switched the transmit dump off; it has to be on here for there to be a line that
    // could show the code.
    t.controller->Log().SetTransmitLog(true);
    t.AnswerNextWith({0x06});
    const auto& code = t.controller->Keys().primaryIdCode;
    EXPECT_EQ(t.controller->Boot().IdCodeCheck(code), 1);
    // Command, size, 16 code bytes and checksum make 19. The code starts at the third byte and
    // goes out unaltered; just the log line hides it.
    ASSERT_EQ(t.port->written.size(), 19u);
    EXPECT_TRUE(std::equal(code.begin(), code.end(), t.port->written.begin() + 2));
    ASSERT_EQ(t.log.lines.size(), 1);
    EXPECT_TRUE(t.log.lines[0].startsWith(
        QStringLiteral("TX: 60 10 ** ** ** ** ** ** ** ** ** ** ** ** ** ** ** ** ")));
}

TEST(NewBitRateSelection, SwitchesThePortAndConfirmsAtTheNewSpeed) {
    BootTarget t;
    int32_t speedOfConfirmation = 0;
    t.port->onWrite = [&t, &speedOfConfirmation](const Bytes& block) {
        // The two writes are told apart by their shape: the selection frame has ten bytes, the
        // confirmation is a lone 06.
        if (block.size() == 10) t.port->ArriveAfter(5, QByteArray(1, '\x06'));
        if (block == Bytes{0x06}) {
            // Read at the moment the confirmation is written, which proves the order: the port
            // changes speed first and confirms afterwards. The rate 576 is in units of 100 bps,
            // hence 57600.
            speedOfConfirmation = t.port->BaudRate();
            t.port->ArriveAfter(5, QByteArray(1, '\x06'));
        }
    };
    const int opensBefore = t.port->openCount;
    EXPECT_EQ(t.controller->Boot().NewBitRateSelection(576, 1356, 4, 2), 1);
    EXPECT_EQ(speedOfConfirmation, 57600);
    // The speed is changed by opening the port again, exactly once.
    EXPECT_EQ(t.port->openCount, opensBefore + 1);
}

TEST(NewBitRateSelection, AnErrorResponseLeavesTheSpeedAlone) {
    BootTarget t;
    // BF is the command 3F with its top bit set, followed by the error code 24.
    t.AnswerNextWith({0xBF, 0x24});
    const uint32_t start = t.clock.TickMs();
    EXPECT_EQ(t.controller->Boot().NewBitRateSelection(1152, 1356, 4, 2), 0);
    EXPECT_EQ(t.port->BaudRate(), 19200);
    EXPECT_EQ(t.log.lines, QStringList{QStringLiteral("エラーコード: 24")});
    EXPECT_GE(t.clock.TickMs() - start, 100u);  // the pause runs whatever the answer
    // Just the selection frame: after a refusal no confirmation may follow, as the target stays at
    // the old speed too.
    EXPECT_EQ(t.port->written.size(), 10u);
}

TEST(BootCommands, ClosedPortFailsByTimeout) {
    BootTarget t;
    t.controller->ClosePort();
    EXPECT_EQ(t.controller->Boot().UserAreaBlankCheck(), 0);
    // Nothing can be sent, yet the call still runs out its timeout on the manual clock instead of
    // failing at once.
    EXPECT_GE(t.clock.TickMs(), 1000u);
    EXPECT_TRUE(t.port->written.empty());
}

// The boot program's checksum error says the frame arrived damaged and nothing was done: the same frame
// goes again, three times at most. Any other answer, or the code in another command's error, stands.
TEST(BootRetries, AFrameAnsweredWithTheChecksumErrorIsSentAgain) {
    const Bytes page(256, 0x5A);
    const struct {
        const char* name;
        std::vector<Bytes> replies;
        bool ok;
        // The first frame plus its repeats. Three repeats are allowed, so a fourth checksum error
        // in a row ends it with four frames sent.
        size_t sent;
        const char* reason;
    } cases[] = {
        {"once, then acknowledged", {{0xD0, 0x11}, {0x06}}, true, 2, ""},
        {"three times, then acknowledged", {{0xD0, 0x11}, {0xD0, 0x11}, {0xD0, 0x11}, {0x06}}, true, 4, ""},
        {"four times: the bound is spent",
         {{0xD0, 0x11}, {0xD0, 0x11}, {0xD0, 0x11}, {0xD0, 0x11}},
         false,
         4,
         "error-response"},
        {"a programming error is the chip's answer", {{0xD0, 0x53}}, false, 1, "error-response"},
        {"the code in another command's error response", {{0xD8, 0x11}}, false, 1, "error-response"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BootTarget t;
        std::vector<Bytes> frames;
        // D0 is the programming command 50 with its top bit set, and D8 is the same for 58. The
        // code 11 counts as a damaged frame only behind D0.
        t.AnswerInTurn(c.replies, &frames);
        EXPECT_EQ(t.controller->Boot().Program256Bytes(0xFFFC0000, page), c.ok);
        // Compares whole frames, so a repeat that changed the address or a byte of the page would
        // fail as well as a wrong count.
        EXPECT_EQ(frames, std::vector<Bytes>(c.sent, Program256Frame(0xFFFC0000, page)));
        EXPECT_EQ(t.controller->Retries().Of(RetryCause::ChecksumError), static_cast<int>(c.sent) - 1);
        if (!c.ok) {
            EXPECT_EQ(QLatin1String(LinkFailureToken(t.controller->LastFailure().kind)),
                      QLatin1String(c.reason));
        }
    }
}

// A question that changes nothing is asked again after a damaged or missing answer, the line quiet first;
// the chip's error response to the question itself is its answer.
TEST(BootRetries, AnInquiryIsAskedAgainOnlyAfterADamagedOrMissingAnswer) {
    const Bytes good = Inquiry(0x5B, {0x00, 0x12, 0x34, 0x56});
    Bytes badSum = good;
    badSum.back() ^= 1;
    const struct {
        const char* name;
        // An empty entry is a question left without an answer. CB is the error response to 4B, the
        // command asked here, and ends it; CA belongs to 4A and is treated like a damaged reply.
        std::vector<Bytes> replies;
        bool ok;
        // At most three, the first question included.
        size_t asked;
    } cases[] = {
        {"good at once", {good}, true, 1},
        {"a bad sum, then good", {badSum, good}, true, 2},
        {"another reply's code, then good", {Inquiry(0x5A, {0, 0, 0, 0}), good}, true, 2},
        {"nothing, then good", {{}, good}, true, 2},
        {"damaged every time", {badSum, badSum, badSum}, false, 3},
        {"the chip's error response to it", {{0xCB, 0x80}}, false, 1},
        {"an error response to another command: damaged", {{0xCA, 0x80}, good}, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BootTarget t;
        std::vector<Bytes> frames;
        t.AnswerInTurn(c.replies, &frames);
        size_t total = 0;
        std::array<uint8_t, 258> reply{};
        EXPECT_EQ(t.controller->Boot().AskInquiry(boot::cmd::kUserAreaSumCheck, &total, reply), c.ok);
        EXPECT_EQ(frames, std::vector<Bytes>(c.asked, Bytes{0x4B}));
        EXPECT_EQ(t.controller->Retries().Of(RetryCause::BootReply), static_cast<int>(c.asked) - 1);
        if (c.ok) {
            // Code, size and the first data byte 00 come first, so the second data byte, 12, is at
            // index 3.
            EXPECT_EQ(reply[3], 0x12);
        }
    }
}

// What is still arriving when the question is asked again is dropped, not taken for its answer.
TEST(BootRetries, ALateAnswerIsDroppedBeforeTheQuestionIsAskedAgain) {
    BootTarget t;
    const Bytes good = Inquiry(0x5B, {0x00, 0x00, 0x00, 0x01});
    const Bytes stale = Inquiry(0x5B, {0x00, 0x00, 0x00, 0x02});
    int asked = 0;
    t.port->onWrite = [&](const Bytes&) {
        // The target answers the first question in two parts and the second in full, with timings
        // that let the remainder arrive around the repeat.
        if (++asked == 1) {
            // Its first byte damaged on the line, the rest of it still on its way when the tool has seen
            // enough to know it is not the reply.
            t.port->ArriveAfter(3, Q({0x1B, 0x04}));
            // Starts behind the code and size already sent, so what arrives late is the four data
            // bytes and the checksum of the stale reply.
            t.port->ArriveAfter(50, Q(Bytes(stale.begin() + 2, stale.end())));
        } else {
            t.port->ArriveAfter(60, Q(good));
        }
    };
    size_t total = 0;
    std::array<uint8_t, 258> reply{};
    EXPECT_TRUE(t.controller->Boot().AskInquiry(boot::cmd::kUserAreaSumCheck, &total, reply));
    EXPECT_EQ(asked, 2);
    // The last data byte is where the two replies differ: 01 in the good one, 02 in the stale one.
    EXPECT_EQ(reply[5], 0x01) << "the answer to the question asked again";
}

}  // namespace
