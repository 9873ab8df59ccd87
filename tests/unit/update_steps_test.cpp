// The update's steps against a scripted boot program: exactly what is sent, logged and shown.
#include <gtest/gtest.h>

#include <map>

#include "tests/support/bit_rate_block.h"
#include "tests/support/controller_fixture.h"
#include "tests/support/recording_update_ui.h"
#include "writer/boot/boot_frame.h"
#include "writer/update/update_run.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A boot program that accepts everything unless told otherwise, and records each frame.
struct ScriptedBoot : ScriptedController {
    explicit ScriptedBoot(int32_t cpu = cpu_kind::kRX231, int32_t romIndex = 11)
        : ScriptedController(With(cpu, romIndex)) {
        controller->Log().SetDebugDisplay(true);
        controller->Log().SetTransmitLog(false);
        controller->Log().SetReceiveLog(false);
        EXPECT_EQ(controller->OpenPort(1), 1);
        port->onWrite = [this](const Bytes& frame) {
            frames.push_back(frame);
            Answer(frame);
        };
    }
    static WriterSettings With(int32_t cpu, int32_t romIndex) {
        WriterSettings s;
        s.block.cpuKind = cpu;
        s.block.romSizeIndex = romIndex;
        return s;
    }
    // The script is its own chip: it answers by the kind it was made as, not by the writer's table.
    bool Rx231() const { return controller->Block().cpuKind == cpu_kind::kRX231; }
    void Reply(const Bytes& bytes) {
        port->ArriveAfter(delayMs_, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<qsizetype>(bytes.size())));
    }
    void Answer(const Bytes& f) {
        if (f.empty() || silent) return;
        const auto late = replyAfterMs.find(f[0]);
        delayMs_ = late != replyAfterMs.end() ? late->second : 2;
        const uint8_t ack = boot::kAck;
        switch (f[0]) {
            case 0x00:
                if (matchAnswer && clock.TickMs() >= listensFrom) Reply({*matchAnswer});
                break;
            case 0x55:
                Reply({0xE6});
                break;
            case 0x10:
                Reply({Rx231() ? uint8_t{0x46} : ack});
                break;
            case 0x21:
                Reply({0x31, 0x02, 0x05, 0x01, BootSum(Bytes{0x31, 0x02, 0x05, 0x01})});
                break;
            case 0x40:
                Reply({transition ? *transition : (Rx231() ? ack : uint8_t{0x26})});
                break;
            case 0x60: {
                const bool accepted =
                    acceptedId && std::equal(acceptedId->begin(), acceptedId->end(), f.begin() + 2);
                Reply(accepted ? Bytes{Rx231() ? ack : uint8_t{0x26}} : Bytes{0xE0, 0x61});
                break;
            }
            case 0x4D:
                Reply(blank ? Bytes{ack} : Bytes{0xCD, 0x52});
                break;
            case 0x58:
            case 0x59:
                Reply(++erases == rejectErase ? Bytes{static_cast<uint8_t>(f[0] | 0x80), 0x29} : Bytes{ack});
                break;
            case 0x50:
                Reply(f.size() > 6 && ++pages == rejectPage ? Bytes{0xD0, 0x53} : Bytes{ack});
                break;
            case 0x9F:
                Reply(checksumReply);
                break;
            case 0x9D:
                Reply({0x9D});  // the restart's acknowledgement
                break;
            default:
                Reply({ack});
                break;  // selections, clock mode, new bit rate, the 0x06 at the new speed
        }
    }
    std::vector<Bytes> FramesStartingWith(uint8_t command) const {
        std::vector<Bytes> out;
        for (const auto& f : frames)
            if (!f.empty() && f[0] == command) out.push_back(f);
        return out;
    }

    std::vector<Bytes> frames;
    // The reply to each 0x00 while the bit rate is matched; empty means the chip never answers it.
    std::optional<uint8_t> matchAnswer = 0x00;
    // Overrides the status sent for 0x40; while empty, the chip reports its normal, unprotected
    // acknowledgement.
    std::optional<uint8_t> transition;
    std::optional<std::array<uint8_t, 16>> acceptedId;
    bool silent = false, blank = false;
    // erases and pages are running counts kept by Answer; rejectErase and rejectPage are 1-based
    // positions to refuse, with 0 for none.
    int erases = 0, pages = 0, rejectErase = 0, rejectPage = 0;
    Bytes checksumReply;
    std::map<uint8_t, uint32_t> replyAfterMs;  // by command byte; else 2 ms
    uint32_t listensFrom = 0;                  // the boot program ignores 0x00 bytes before this tick

  private:
    uint32_t delayMs_ = 2;
};

TEST(PrepareBoot, Rx231SkipsTheClockModeAndForcesItsRatios) {
    ScriptedBoot t;
    EXPECT_EQ(t.controller->PrepareBoot(), 1);
    EXPECT_TRUE(t.FramesStartingWith(0x21).empty());
    EXPECT_TRUE(t.FramesStartingWith(0x11).empty());
    ASSERT_EQ(t.FramesStartingWith(0x3F).size(), 1u);
    // The rate travels in units of 100 bit/s, so 115200 becomes 1152. The frequency field is 0 for
    // this CPU although the log shows 13.56MHz, and the ratios are 2 and 1 whatever the settings
    // hold.
    EXPECT_EQ(t.FramesStartingWith(0x3F)[0], NewBitRateFrame(1152, 0, 2, 1));
    EXPECT_EQ(t.log.lines, (QStringList{"SPEED :115200", "FREQ :13.56MHz", "逓倍比１ :2", "逓倍比２ :1"}));
    EXPECT_EQ(t.controller->Block().ratio1, 2);
    EXPECT_EQ(t.settings.block.ratio1, 4) << "the main window keeps the user's ratio";
    EXPECT_EQ(t.port->BaudRate(), 115200);
}

TEST(PrepareBoot, OtherCpusSelectTheFirstListedClockModeAndSendTheSettings) {
    ScriptedBoot t(cpu_kind::kRX630);
    // The controller works on its own block, so the changed copy takes effect only once CopyBlock
    // hands it back.
    auto block = t.controller->Block();
    block.newBitRate = 57600;
    block.inputFrequencyMHz = 12.5f;
    t.controller->CopyBlock(block);
    EXPECT_EQ(t.controller->PrepareBoot(), 1);
    EXPECT_EQ(t.FramesStartingWith(0x11),
              (std::vector<Bytes>{{0x11, 0x01, 0x05, BootSum(Bytes{0x11, 0x01, 0x05})}}));
    // 57600 / 100 = 576 and 12.5 MHz * 100 = 1250; the ratios 4 and 2 come unchanged from the
    // block.
    EXPECT_EQ(t.FramesStartingWith(0x3F)[0], NewBitRateFrame(576, 1250, 4, 2));
    EXPECT_EQ(t.log.lines, (QStringList{"SPEED :57600", "FREQ :12.50MHz", "逓倍比１ :4", "逓倍比２ :2"}));
}

// What the frame carries is what the log shows: a value its field cannot hold is refused before the first
// byte, never cut down (1234.5 MHz once reached the chip as 579.14 MHz under a log of 1,234.50MHz).
TEST(PrepareBoot, SendsEveryValueThatFitsItsFieldAndRefusesTheRestBeforeAnyByte) {
    const auto Rx630 = [](float mhz, int32_t bps, uint8_t ratio1, uint8_t ratio2) {
        return BitRateBlock(mhz, bps, ratio1, ratio2, cpu_kind::kRX630);
    };
    const struct {
        const char* name;
        SerialTargetBlock block;
        Bytes frame;        // the new-bit-rate frame; empty: nothing at all was sent
        QStringList lines;  // the forced lines (debug display off)
    } cases[] = {
        {"top of every field",
         Rx630(655.35f, 6553599, 255, 255),
         NewBitRateFrame(65535, 65534, 255, 255),
         {}},
        {"bottom of every field", Rx630(0.0f, 100, 1, 1), NewBitRateFrame(1, 0, 1, 1), {}},
        {"frequency above 655.35 MHz",
         Rx630(1234.5f, 115200, 4, 2),
         {},
         {"入力周波数 1234.5MHz は範囲外です（0.00～655.35MHz）", "NG: 新ビットレート選択"}},
        {"frequency negative",
         Rx630(-13.56f, 115200, 4, 2),
         {},
         {"入力周波数 -13.56MHz は範囲外です（0.00～655.35MHz）", "NG: 新ビットレート選択"}},
        {"bit rate one above the field",
         Rx630(13.56f, 6553600, 4, 2),
         {},
         {"通信スピード 6553600bps は範囲外です（100～6553599bps）", "NG: 新ビットレート選択"}},
        {"bit rate 0",
         Rx630(13.56f, 0, 4, 2),
         {},
         {"通信スピード 0bps は範囲外です（100～6553599bps）", "NG: 新ビットレート選択"}},
        {"ratio 0",
         Rx630(13.56f, 115200, 0, 2),
         {},
         {"逓倍比１ 0 は範囲外です（1～255）", "NG: 新ビットレート選択"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBoot t(cpu_kind::kRX630);
        t.controller->Log().SetDebugDisplay(false);
        t.controller->CopyBlock(c.block);
        EXPECT_EQ(t.controller->PrepareBoot(), c.frame.empty() ? 0 : 1);
        if (c.frame.empty()) {
            EXPECT_TRUE(t.frames.empty());
        } else {
            ASSERT_EQ(t.FramesStartingWith(0x3F).size(), 1u);
            EXPECT_EQ(t.FramesStartingWith(0x3F)[0], c.frame);
        }
        EXPECT_EQ(t.log.lines, c.lines);
    }
}

TEST(PrepareBoot, FailedMatchingSendsNothingMore) {
    ScriptedBoot t;
    t.matchAnswer.reset();
    EXPECT_EQ(t.controller->PrepareBoot(), 0);
    EXPECT_TRUE(t.FramesStartingWith(0x10).empty());
    EXPECT_EQ(t.log.lines, QStringList{"NG: ビットレート合わせ込み"});
    t.controller->Log().SetDebugDisplay(false);
    t.log.lines.clear();
    EXPECT_EQ(t.controller->PrepareBoot(), 0);
    EXPECT_TRUE(t.log.lines.isEmpty()) << "unforced";
}

TEST(EnterProgramState, IdCodesOnlyWhenTheChipAsks) {
    const auto keys = DefaultKeySettings();
    // Status 0x16 is the chip asking for a code. The primary code goes first and the alternate
    // only after a refusal, so sentCodes fixes the order as well as the number of attempts.
    const struct {
        const char* name;
        std::optional<uint8_t> transition;
        std::optional<std::array<uint8_t, 16>> accepted;
        int expected;
        std::vector<std::array<uint8_t, 16>> sentCodes;
    } cases[] = {
        {"not protected", std::nullopt, std::nullopt, 1, {}},
        {"primary accepted", 0x16, keys.primaryIdCode, 1, {keys.primaryIdCode}},
        {"alternate accepted", 0x16, keys.alternateIdCode, 1, {keys.primaryIdCode, keys.alternateIdCode}},
        {"both refused", 0x16, std::nullopt, 0, {keys.primaryIdCode, keys.alternateIdCode}},
    };
    for (const auto& c : cases) {
        ScriptedBoot t;
        t.transition = c.transition;
        t.acceptedId = c.accepted;
        EXPECT_EQ(t.controller->EnterProgramState(), c.expected) << c.name;
        const auto sent = t.FramesStartingWith(0x60);
        ASSERT_EQ(sent.size(), c.sentCodes.size()) << c.name;
        for (size_t i = 0; i < sent.size(); ++i)
            EXPECT_TRUE(std::equal(c.sentCodes[i].begin(), c.sentCodes[i].end(), sent[i].begin() + 2))
                << c.name;
    }
    // No answer to the transition is a failure and not a request for a code, so neither code may
    // go out.
    ScriptedBoot silent;
    silent.silent = true;
    EXPECT_EQ(silent.controller->EnterProgramState(), 0);
    EXPECT_TRUE(silent.FramesStartingWith(0x60).empty());
}

TEST(EraseUserRom, BlankChipIsLeftAlone) {
    ScriptedBoot t;
    t.blank = true;
    EXPECT_EQ(t.controller->EraseUserRom(), 1);
    // Comparing the whole list shows that neither an erasure selection nor a closing frame follows
    // a blank result.
    EXPECT_EQ(t.frames, std::vector<Bytes>{{0x4D}});
    EXPECT_EQ(t.log.lines, QStringList{"User ROM : BLANK"});
}

TEST(EraseUserRom, Rx231ErasesByAddressFromTheTopDown) {
    ScriptedBoot t;
    EXPECT_EQ(t.controller->EraseUserRom(), 1);
    const auto erases = t.FramesStartingWith(0x59);
    // 120 blocks of 2 KB plus the closing frame. They cover 240 KB of the 256 KB ROM; the 16 KB
    // from 0xFFFFC000 upwards are never addressed.
    ASSERT_EQ(erases.size(), 121u);
    auto address = [](const Bytes& f) {
        // Bytes 2 to 5 hold the address, highest byte first, behind the command and the size.
        return uint32_t{f[2]} << 24 | uint32_t{f[3]} << 16 | uint32_t{f[4]} << 8 | f[5];
    };
    for (size_t k = 0; k < 120; ++k) EXPECT_EQ(address(erases[k]), 0xFFFFB800u - 2048u * k);
    // The last real block is the start of the ROM: 0xFFFFB800 - 119 * 0x800 = 0xFFFC0000. The
    // frame after it carries 0xFFFFFFFF, which closes the sequence.
    EXPECT_EQ(address(erases[119]), 0xFFFC0000u);
    EXPECT_EQ(address(erases[120]), 0xFFFFFFFFu);
    EXPECT_EQ(t.host.gauge, 100);
    // The blank check's error response logs its code before the erase lines.
    EXPECT_EQ(t.log.lines, (QStringList{"エラーコード: 52", "User ROM : NO BLANK", "OK: 消去"}));
}

TEST(EraseUserRom, ARejectedBlockStillEndsTheSequence) {
    ScriptedBoot t;
    t.rejectErase = 3;
    EXPECT_EQ(t.controller->EraseUserRom(), 0);
    const auto erases = t.FramesStartingWith(0x59);
    // Two accepted blocks, the refused third and the closing frame: no further block is tried
    // after the refusal, but the erase sequence is still closed. The log names the refused block
    // by its zero-based position, 2.
    ASSERT_EQ(erases.size(), 4u);
    EXPECT_EQ(erases.back(), BootFrame(0x59, Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(t.log.lines.contains("2Erase 失敗 : 0x00000002"));
    EXPECT_EQ(t.log.lines.last(), "NG: 消去");
}

TEST(EraseUserRom, Rx630ErasesFromBlockFourDownToRomStart) {
    // 256K: blocks 4-7 of 4 KB and 8-21 of 16 KB; 384K: on to block 29.
    for (const auto& [romIndex, last] : {std::pair{11, 21u}, std::pair{13, 29u}}) {
        ScriptedBoot t(cpu_kind::kRX630, romIndex);
        t.controller->Image().MutableBytes().assign(t.controller->Map().RomBytes(), 0x00);
        EXPECT_EQ(t.controller->EraseUserRom(), 1);
        const auto erases = t.FramesStartingWith(0x58);
        ASSERT_EQ(erases.size(), last - 4 + 2) << romIndex;
        for (size_t i = 0; i + 1 < erases.size(); ++i) EXPECT_EQ(erases[i][2], 4 + i);
        EXPECT_EQ(erases.back(), (Bytes{0x58, 0x01, 0xFF, 0xA8}));
        EXPECT_TRUE(t.log.lines.contains(QStringLiteral("%1Erase 成功").arg(last)));
        EXPECT_FALSE(t.log.lines.contains(QStringLiteral("%1Erase 成功").arg(last + 1)));
    }
}

TEST(EraseUserRom, AMapTheChipCannotEraseSendsNothing) {
    ScriptedBoot t(cpu_kind::kRX63T, 16);  // 1M: the RX63T has at most 512K
    EXPECT_EQ(t.controller->EraseUserRom(), 0);
    EXPECT_TRUE(t.frames.empty()) << "not even the blank check";
    // The refusal must be recorded as a failed step with its reason, because no exchange took
    // place that could have left a link failure.
    EXPECT_EQ(t.controller->LastFailure().kind, LinkFailureKind::StepFailed);
    EXPECT_TRUE(t.controller->LastFailure().detail.English().contains(QStringLiteral("no erase plan")));
}

TEST(ProgramUserRom, BlankPagesAreSkippedButCounted) {
    ScriptedBoot t;
    auto& image = t.controller->Image().MutableBytes();
    image.assign(262144, 0xFF);
    image[0] = 0x01;
    image[0x3BFFF] = 0x02;  // last byte below the CRC end
    image[0x3C000] = 0x03;  // the boot area: never sent
    EXPECT_EQ(t.controller->ProgramUserRom(true), 1);
    const auto writes = t.FramesStartingWith(0x50);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(Bytes(writes[0].begin() + 1, writes[0].begin() + 5), (Bytes{0xFF, 0xFC, 0x00, 0x00}));
    EXPECT_EQ(Bytes(writes[1].begin() + 1, writes[1].begin() + 5), (Bytes{0xFF, 0xFF, 0xBF, 0x00}));
    EXPECT_EQ(writes[2], (Bytes{0x50, 0xFF, 0xFF, 0xFF, 0xFF, 0xB4}));
    EXPECT_EQ(t.host.gauge, 100);
    EXPECT_EQ(t.host.addressText, "FFFFBF00");
    EXPECT_EQ(t.log.lines, QStringList{"OK: Prog"});
}

TEST(ProgramUserRom, AFailedPageSendsNoEndFrame) {
    ScriptedBoot t;
    t.controller->Image().MutableBytes().assign(262144, 0x00);
    t.rejectPage = 3;
    EXPECT_EQ(t.controller->ProgramUserRom(false), 0);
    EXPECT_EQ(t.FramesStartingWith(0x50).size(), 3u);
    EXPECT_EQ(t.log.lines, (QStringList{"エラーコード: 53", "Write 失敗", "NG: Prog"}));
    EXPECT_TRUE(t.host.addressText.isEmpty());
}

// The lines of the log but the retries' (whose count is checked on its own).
QStringList WithoutRetryLines(const QStringList& lines) {
    QStringList kept;
    for (const QString& line : lines)
        if (!line.startsWith(QStringLiteral("再試行 ("))) kept << line;
    return kept;
}

TEST(VerifyByChecksum, ComparesTheModulesCrcWithTheImage) {
    const struct {
        Bytes reply;
        uint32_t afterMs;
        int expected;
        QStringList lines;
        size_t asked;  // a damaged or missing reply is asked again, twice at most
    } cases[] = {
        {{0x9F, 0x39, 0x9F}, 2, 1, {"CRC Data: 0x399F"}, 1},
        {{0x9F, 0x39, 0x9E}, 2, 0, {"CRC Data: 0x399E"}, 1},  // a whole reply: the CRC decides
        {{0x9E, 0x39, 0x9F}, 2, 0, {}, 3},                    // not a checksum reply
        {{0x9F, 0x39}, 2, 0, {}, 3},                          // short
        // The wait for each reply is one second: just inside, just outside (the late reply is dropped
        // before the question is asked again, never taken for the next one's).
        {{0x9F, 0x39, 0x9F}, 999, 1, {"CRC Data: 0x399F"}, 1},
        {{0x9F, 0x39, 0x9F}, 1001, 0, {}, 3},
    };
    for (const auto& c : cases) {
        ScriptedBoot t;  // the created image is erased: CRC 0x399F
        t.checksumReply = c.reply;
        t.replyAfterMs[0x9F] = c.afterMs;
        EXPECT_EQ(t.controller->VerifyByChecksum(), c.expected);
        EXPECT_EQ(WithoutRetryLines(t.log.lines), c.lines);
        EXPECT_EQ(t.frames, std::vector<Bytes>(c.asked, Bytes{0x9F}));
        EXPECT_EQ(t.controller->Retries().Of(RetryCause::BootReply), static_cast<int>(c.asked) - 1);
    }
}

TEST(VerifyByChecksum, AReplyDamagedOnceIsAskedAgain) {
    ScriptedBoot t;
    int asked = 0;
    t.port->onWrite = [&](const Bytes& frame) {
        t.frames.push_back(frame);
        // The first answer loses its first byte's meaning on the line, and its rest comes late.
        if (++asked == 1) {
            t.port->ArriveAfter(2, QByteArray("\x1F\x39", 2));
            t.port->ArriveAfter(60, QByteArray("\x9F", 1));
        } else {
            t.port->ArriveAfter(2, QByteArray("\x9F\x39\x9F", 3));
        }
    };
    EXPECT_EQ(t.controller->VerifyByChecksum(), 1);
    EXPECT_EQ(t.frames.size(), 2u);
    EXPECT_EQ(t.controller->Retries().Total(), 1);
    EXPECT_EQ(WithoutRetryLines(t.log.lines), QStringList{"CRC Data: 0x399F"});
    EXPECT_EQ(t.log.lines.filter(QStringLiteral("再試行 (boot-reply)")).size(), 1);
}

TEST(RestartTarget, WaitsForItsAcknowledgementAtMostOneSecond) {
    // An early answer ends the wait at once, and a late one costs the full 1000 ms and no more.
    const struct {
        uint32_t afterMs;
        uint32_t waitedMs;
    } cases[] = {{2, 2}, {999, 999}, {1001, 1000}};
    for (const auto& c : cases) {
        ScriptedBoot t;
        t.replyAfterMs[0x9D] = c.afterMs;
        const uint32_t start = t.clock.TickMs();
        t.controller->RestartTarget();
        EXPECT_EQ(t.clock.TickMs() - start, c.waitedMs) << "answered after " << c.afterMs << " ms";
        EXPECT_EQ(t.frames, std::vector<Bytes>{{0x9D}});
    }
}

// After the reopen at 19200 the run lets the restarted module settle for 200 ms, and the matching pauses
// another 100 ms before its first 0x00: a boot program that listens 299 ms after the reopen answers that
// byte; one that listens only after 301 ms loses it and needs a second.
TEST(UpdateRun, TheRestartedModuleGetsItsSettlePauseBeforeTheMatching) {
    const struct {
        uint32_t listensAfterMs;
        size_t zerosSent;
    } cases[] = {{299, 1}, {301, 2}};
    for (const auto& c : cases) {
        ScriptedBoot t;
        std::vector<uint8_t> image(262144, 0xFF);
        image[0] = 0x00;  // a page to write: the run is not refused
        t.controller->ImageLoadEmbedded(image);
        // Set after the fixture's own open, so only opens made by the run move the tick. Reopening
        // at the new speed may move it again without harm, since listensFrom is consulted only for
        // 0x00.
        t.port->onOpen = [&t, &c] { t.listensFrom = t.clock.TickMs() + c.listensAfterMs; };  // the last open
        RecordingUpdateUi ui;
        UpdateRun(*t.controller, t.settings, ui, [](const QString&, bool) {});
        EXPECT_EQ(t.FramesStartingWith(0x00).size(), c.zerosSent) << "listens after " << c.listensAfterMs;
        // One 0x55 in both cases: a lost 0x00 is repeated on its own, without starting the whole
        // matching over.
        EXPECT_EQ(t.FramesStartingWith(0x55).size(), 1u);
    }
}

}  // namespace
