// Decoding of the diagnostic replies and the command-menu items' log lines.
#include <gtest/gtest.h>

#include "tests/support/controller_fixture.h"
#include "writer/boot/boot_decoders.h"
#include "writer/boot/boot_frame.h"
#include "writer/boot/boot_menu.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Frames data as the boot program does: code, size, data, checksum. Reply(0x5F, {0x3F, 0x00})
// gives 5F 02 3F 00 60, since 5F + 02 + 3F is A0 and 60 brings the sum to 100. The size is a
// single byte, so the data may not exceed 255 bytes.
Bytes Reply(uint8_t code, const Bytes& data) {
    // Built byte by byte: GCC 12 warns falsely about a vector insert here at -O2.
    Bytes frame{code, static_cast<uint8_t>(data.size())};
    for (const uint8_t byte : data) frame.push_back(byte);
    frame.push_back(BootSum(frame));
    return frame;
}

TEST(BootDecoders, StatusAndErrorTexts) {
    // The first data byte is the status and the second the error, and the lines come in that
    // order.
    EXPECT_EQ(DecodeBootProgramStatus(Reply(0x5F, {0x3F, 0x00})),
              (QStringList{QStringLiteral("ステータス: 書き込み消去ホストコマンド待ち"),
                           QStringLiteral("エラー: エラーなし")}));
    // A code without a text of its own shows as question marks, so a new or damaged code still
    // gives a line.
    EXPECT_EQ(BootStatusText(0x20), QStringLiteral("????"));
    EXPECT_EQ(BootErrorText(0x53), QStringLiteral("書き込みエラー"));
    EXPECT_EQ(BootErrorText(0x12), QStringLiteral("????"));
}

TEST(BootDecoders, AreaLinesWithHyphensAndHexAddresses) {
    // After the count come eight bytes per area, the start and then the end address, high byte
    // first. Two areas therefore take 1 + 2 * 8 = 17 data bytes.
    const Bytes reply = Reply(0x35, {2, 0xFF, 0xFC, 0x00, 0x00, 0xFF, 0xFF, 0xEF, 0xFF, 0xFF, 0xFF, 0xF0,
                                     0x00, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(DecodeAreas(reply), (QStringList{
                                      QStringLiteral("領域数: 2"),
                                      QStringLiteral("1--------------------------"),
                                      QStringLiteral("領域先頭アドレス: 0xFFFC0000"),
                                      QStringLiteral("領域最終アドレス: 0xFFFFEFFF"),
                                      QStringLiteral("2--------------------------"),
                                      QStringLiteral("領域先頭アドレス: 0xFFFFF000"),
                                      QStringLiteral("領域最終アドレス: 0xFFFFFFFF"),
                                  }));
}

TEST(BootDecoders, CountsThatPromiseMoreThanTheReplyHolds) {
    // Three areas announced, one and a half present: the whole one is shown, nothing is read past the data.
    const Bytes areas = Reply(0x36, {3, 0xFF, 0xFC, 0x00, 0x00, 0xFF, 0xFF, 0xF7, 0xFF, 0xFF, 0xFF});
    // One line for the count and three for the complete area, its rule and two addresses. The two
    // bytes left over from the second area add no line.
    EXPECT_EQ(DecodeAreas(areas).size(), 4);
    // Two devices announced, one present.
    const Bytes devices = Reply(0x30, {2, 10, '8', 'a', '0', '2', 'R', 'X', '2', '3', '1', ' '});
    EXPECT_EQ(DecodeSupportedDevices(devices),
              (QStringList{QStringLiteral("デバイス数: 2"), QStringLiteral("文字数: 10"),
                           QStringLiteral("デバイスコード: 8a02"), QStringLiteral("品名: RX231 ")}));
    // The first clock promises three ratios but the reply ends after two. The two are listed, and
    // nothing is shown for the second clock.
    EXPECT_EQ(DecodeMultiplicationRatios(Reply(0x32, {2, 3, 1, 2})),
              (QStringList{QStringLiteral("クロック数: 2"), QStringLiteral("逓倍比種類: 3"),
                           QStringLiteral("逓倍比: 1"), QStringLiteral("逓倍比: 2")}));
    // Two data bytes are too short for a sum, so the result is no line at all rather than a value
    // made from half of it.
    EXPECT_TRUE(DecodeSum(Reply(0x5B, {0x01, 0x02})).isEmpty());
    EXPECT_TRUE(DecodeAreas(Bytes{0x35}).isEmpty());  // not even a size byte
}

// The value is in hundredths of a megahertz. A zero whole part is left out, so 50 becomes ".50"
// and not "0.50", while two decimals are always kept: 1200 becomes "12.00". 65535 is the largest
// value the two-byte field can hold.
TEST(BootDecoders, FrequenciesInTheHundredthsPattern) {
    const struct {
        uint16_t value;
        const char* text;
    } cases[] = {{1200, "12.00"}, {50, ".50"},       {0, ".00"},
                 {5400, "54.00"}, {65535, "655.35"}, {1356, "13.56"}};
    for (const auto& c : cases) EXPECT_EQ(FrequencyText(c.value), QLatin1String(c.text)) << c.value;
    // The frequencies are two bytes each, high byte first: 0x0032 is 50 and gives .50MHz, 0x1388
    // is 5000 and gives 50.00MHz.
    EXPECT_EQ(DecodeOperatingFrequencies(Reply(0x33, {1, 0x00, 0x32, 0x13, 0x88})),
              (QStringList{QStringLiteral("クロック数: 1"), QStringLiteral("最小周波数: .50MHz"),
                           QStringLiteral("最大周波数: 50.00MHz")}));
}

// Runs a menu item against the scripted port. The transmit and receive dumps are switched off so
// that the log holds just the lines of the item itself, which the tests compare in full.
struct MenuRig : ScriptedController {
    MenuRig() {
        controller->Log().SetTransmitLog(false);
        controller->Log().SetReceiveLog(false);
        EXPECT_EQ(controller->OpenPort(1), 1);
    }
    void Run(BootMenuItem item) {
        // The debug switch is read again for each line, so a test can change it between two runs.
        // A forced line is expected in the log whatever the switch says.
        RunBootMenuItem(*controller, item, [this](const QString& text, bool force) {
            AppendLogLine(&log, controller->Log().DebugDisplay(), text, force);
        });
    }
    void AnswerWith(const Bytes& reply) {
        // Answers one write and then removes itself: a second write meets silence unless the test
        // calls AnswerWith again.
        port->onWrite = [this, reply](const Bytes&) {
            port->ArriveAfter(5, QByteArray(reinterpret_cast<const char*>(reply.data()), reply.size()));
            port->onWrite = nullptr;
        };
    }
};

TEST(BootMenu, OkAndDetailsOnlyWithDebugDisplayNgAlways) {
    MenuRig rig;
    rig.AnswerWith(Reply(0x5F, {0x3F, 0x00}));
    rig.Run(BootMenuItem::BootProgInfo);
    // The reply was good, so the missing lines are due to the debug switch alone.
    EXPECT_TRUE(rig.log.lines.isEmpty());
    rig.controller->Log().SetDebugDisplay(true);
    rig.AnswerWith(Reply(0x5F, {0x11, 0x80}));
    rig.Run(BootMenuItem::BootProgInfo);
    EXPECT_EQ(rig.log.lines, (QStringList{QStringLiteral("OK: ブートプログラムステータス問い合わせ"),
                                          QStringLiteral("ステータス: デバイス選択待ち"),
                                          QStringLiteral("エラー: コマンドエラー")}));
    rig.controller->Log().SetDebugDisplay(false);
    rig.log.lines.clear();
    // The last scripted answer is used up, so the sum check runs into its timeout. Its NG line
    // appears although the debug display is off again.
    rig.Run(BootMenuItem::UserAreaSumCheck);  // no answer
    EXPECT_EQ(rig.log.lines, QStringList{QStringLiteral("NG: ユーザ領域サムチェック")});
}

TEST(BootMenu, LockBitStatus) {
    const struct {
        // These answers are bare bytes without size or checksum, so Reply is not used. Bit 0x40
        // set means unlocked, and the status is shown in decimal, 64. 0xF1 is the command 0x71
        // with its top bit set, the mark of an error response, and its code 2A is logged before
        // the NG line.
        Bytes reply;
        QStringList lines;
    } cases[] = {
        {{0x40}, {"OK: リードロックビットステータス", "ステータス: 64", "アンロック状態"}},
        {{0x00}, {"OK: リードロックビットステータス", "ステータス: 0", "ロック状態"}},
        {{0xF1, 0x2A}, {"エラーコード: 2A", "NG: リードロックビットステータス"}},
    };
    for (const auto& c : cases) {
        MenuRig rig;
        rig.controller->Log().SetDebugDisplay(true);
        rig.AnswerWith(c.reply);
        rig.Run(BootMenuItem::ReadLockBitStatus);
        EXPECT_EQ(rig.log.lines, c.lines);
        // The checksum follows from the bytes before it: 71 + 04 + 01 + FE + FF + FF is 372, and
        // 8E brings the low byte 72 to zero.
        EXPECT_EQ(rig.port->written, (Bytes{0x71, 0x04, 0x01, 0xFE, 0xFF, 0xFF, 0x8E}));
    }
}

TEST(BootMenu, FramesOfTheFixedItems) {
    const struct {
        BootMenuItem item;
        // The whole of what is sent, as no answer is scripted. Items without data are the bare
        // command byte; those with data end in a checksum. In the bit rate frame 0x0480 is 1152,
        // for 115200 bps, and 0x054C is 1356, for 13.56 MHz.
        Bytes frame;
    } cases[] = {
        {BootMenuItem::ProgLockBit, {0x77, 0x04, 0x01, 0xFE, 0xFF, 0xFF, 0x88}},
        {BootMenuItem::MemRead, {0xFF, 0x09, 0x01, 0xFF, 0xFA, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0xFD}},
        {BootMenuItem::Write256Bytes, {0x50, 0xFF, 0xFF, 0xFF, 0xFF, 0xB4}},
        {BootMenuItem::BlockErase, {0x58, 0x01, 0xFF, 0xA8}},
        {BootMenuItem::SelectClockMode, {0x11, 0x01, 0x00, 0xEE}},
        {BootMenuItem::SelectBitRate, {0x3F, 0x07, 0x04, 0x80, 0x05, 0x4C, 0x02, 0x04, 0x02, 0xDD}},
        {BootMenuItem::DeviceSelect, {0x10, 0x04, 0x38, 0x61, 0x30, 0x32, 0xF1}},
        {BootMenuItem::EraseBlockInfo, {0x26}},
        {BootMenuItem::SelUserArea, {0x43}},
        {BootMenuItem::SelUserBootArea, {0x42}},
        {BootMenuItem::SelErase, {0x48}},
        {BootMenuItem::UserAreaBlankCheck, {0x4D}},
        {BootMenuItem::UserBootBlankCheck, {0x4C}},
        {BootMenuItem::EnLockBit, {0x7A}},
        {BootMenuItem::DisaLockBit, {0x75}},
        {BootMenuItem::EraseStatusSet, {0x40}},
    };
    for (const auto& c : cases) {
        MenuRig rig;
        rig.Run(c.item);
        EXPECT_EQ(rig.port->written, c.frame) << BootMenuEntryFor(c.item).cliName;
    }
}

// Each inquiry item asks with its own command byte, accepts only its own reply code and shows that reply
// through its own decoder: one reply body for all, which every decoder reads differently.
TEST(BootMenu, InquiriesAskTheirCommandAndDecodeTheirReply) {
    const Bytes body = {0x01, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    const struct {
        BootMenuItem item;
        uint8_t command;
        uint8_t replyCode;
        // The expected lines come from the same decoder the item should use. The test thus checks
        // which decoder is chosen; the decoders' own output is checked in the BootDecoders tests
        // above.
        QStringList (*decode)(std::span<const uint8_t>);
    } cases[] = {
        {BootMenuItem::SupportDevice, 0x20, 0x30, DecodeSupportedDevices},
        {BootMenuItem::ClockInfo, 0x21, 0x31, DecodeClockMode},
        {BootMenuItem::TeibaiInfo, 0x22, 0x32, DecodeMultiplicationRatios},
        {BootMenuItem::GetClockInfo, 0x23, 0x33, DecodeOperatingFrequencies},
        {BootMenuItem::BootAreaInfo, 0x24, 0x34, DecodeAreas},
        {BootMenuItem::UserAreaInfo, 0x25, 0x35, DecodeAreas},
        {BootMenuItem::EraseBlockInfo, 0x26, 0x36, DecodeAreas},
        {BootMenuItem::WriteSizeInfo, 0x27, 0x37, DecodeProgrammingSize},
        {BootMenuItem::DataAreaChk, 0x2A, 0x3A, DecodeDataAreaAvailability},
        {BootMenuItem::DataAreaInfo, 0x2B, 0x3B, DecodeDataAreaInfo},
        {BootMenuItem::BootProgInfo, 0x4F, 0x5F, DecodeBootProgramStatus},
        {BootMenuItem::UserBootSumCheck, 0x4A, 0x5A, DecodeSum},
        {BootMenuItem::UserAreaSumCheck, 0x4B, 0x5B, DecodeSum},
        {BootMenuItem::DataSumCheck, 0x61, 0x71, DecodeSum},
    };
    // One rig at a time: each holds the port's lock.
    const auto answered = [](BootMenuItem item, const Bytes& reply) {
        MenuRig rig;
        rig.controller->Log().SetDebugDisplay(true);
        rig.AnswerWith(reply);
        rig.Run(item);
        // The pair holds copies, as the rig and its port are gone once the lambda returns.
        return std::pair{rig.port->written, rig.log.lines};
    };
    for (const auto& c : cases) {
        const BootMenuEntry& entry = BootMenuEntryFor(c.item);
        const QString title = QString::fromUtf8(entry.title);
        const Bytes reply = Reply(c.replyCode, body);
        const auto [written, lines] = answered(c.item, reply);
        // Exactly one byte on the wire: an inquiry has no size or checksum, and a good first reply
        // must not lead to a second question.
        EXPECT_EQ(written, Bytes{c.command}) << entry.cliName;
        EXPECT_EQ(lines, QStringList{QStringLiteral("OK: ") + title} + c.decode(reply)) << entry.cliName;
        // Another inquiry's reply is no answer to this one.
        const uint8_t otherCode = c.replyCode == 0x30 ? 0x31 : 0x30;
        // The frame is well formed and its checksum is right, so the code alone makes it wrong.
        // The answer is given once; a repeated question would meet silence and the item still ends
        // in NG.
        EXPECT_TRUE(answered(c.item, Reply(otherCode, body)).second.contains(QStringLiteral("NG: ") + title))
            << entry.cliName;
    }
}

// A menu item that sends nothing would only ever log NG: each one reaches the wire.
TEST(BootMenu, EveryItemSendsAFrame) {
    for (const BootMenuEntry& entry : BootMenuEntries()) {
        if (entry.item == BootMenuItem::CmdCheck) continue;  // its steps are the other items
        MenuRig rig;
        rig.Run(entry.item);
        EXPECT_FALSE(rig.port->written.empty()) << entry.cliName;
    }
}

TEST(BootMenu, NewBitRateRefusesSettingsItsFrameCannotCarry) {
    // Both values travel in two-byte fields, in units of 100 bps and of 0.01 MHz. 6553600 bps
    // would need 65536 and 1234.5 MHz would need 123450, and both are past 65535. They have to be
    // refused before anything is sent, since cut to two bytes they would ask for another speed.
    const struct {
        const char* name;
        float mhz;
        int32_t bps;
        Bytes frame;  // empty: nothing sent
        QStringList lines;
    } cases[] = {
        {"top of both fields",
         655.35f,
         6553599,
         {0x3F, 0x07, 0xFF, 0xFF, 0xFF, 0xFE, 0x02, 0x04, 0x02, 0xB7},
         {}},
        {"frequency above the field",
         1234.5f,
         115200,
         {},
         {"入力周波数 1234.5MHz は範囲外です（0.00～655.35MHz）", "NG: 新ビットレート選択"}},
        {"bit rate above the field",
         13.56f,
         6553600,
         {},
         {"通信スピード 6553600bps は範囲外です（100～6553599bps）", "NG: 新ビットレート選択"}},
    };
    for (const auto& c : cases) {
        MenuRig rig;
        // Changed after the controller was made, which works because the item reads the settings
        // when it runs.
        rig.settings.block.inputFrequencyMHz = c.mhz;
        rig.settings.block.newBitRate = c.bps;
        rig.Run(BootMenuItem::SelectBitRate);
        EXPECT_EQ(rig.port->written, c.frame) << c.name;
        if (!c.frame.empty()) continue;  // the silent target fails it later, by its timeout
        EXPECT_EQ(rig.log.lines, c.lines) << c.name;
    }
}

TEST(BootMenu, TheCommandCheckRunsAllFifteenAgainstASilentTarget) {
    MenuRig rig;
    rig.Run(BootMenuItem::CmdCheck);
    // The order is the order of the steps, and a failed step does not stop the ones after it. The
    // texts are compared exactly, including the trailing spaces some titles have, and the check
    // adds no line of its own.
    const QStringList expected = {
        "NG: ビットレート合わせ込み",
        "NG: サポートデバイス問い合わせ ",
        "NG: デバイス選択",
        "NG: クロックモード問い合わせ ",
        "NG: クロックモード選択",
        "NG: 逓倍比問い合わせ",
        "NG: 動作周波数問い合わせ",
        "NG: 新ビットレート選択",
        "NG: ユーザブート領域情報問い合わせ",
        "NG: ユーザ領域情報問い合わせ ユーザ領域の個数",
        "NG: データ領域有無問い合わせ",
        "NG: データ領域情報問い合わせ",
        "NG: 消去ブロック情報問い合わせ",
        "NG: // 書き込みサイズ問い合わせ",
        "NG: 書き込み消去ステータス遷移",
    };
    EXPECT_EQ(rig.log.lines, expected);
}

TEST(BootMenu, EveryItemHasAUniqueCliName) {
    QStringList names;
    for (const auto& entry : BootMenuEntries()) {
        const QString name = QLatin1String(entry.cliName);
        EXPECT_FALSE(names.contains(name)) << entry.cliName;
        // The lookup returns one item for a name, so two entries sharing a name would leave one of
        // them out of reach.
        EXPECT_EQ(BootMenuItemByCliName(name), entry.item);
        names << name;
    }
}

}  // namespace
