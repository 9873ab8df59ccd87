// The boot command table: every command the tool sends has its row, the failure texts name each of them,
// and the inquiry primitive asks only what the table calls an inquiry.
#include "writer/boot/boot_command_table.h"

#include <gtest/gtest.h>

#include "tests/support/controller_fixture.h"
#include "writer/boot/boot_frame.h"

namespace {

// Every command byte the controller and the boot menu send. A byte without a row stops the program at
// its first use, so the list is checked here rather than found on a module.
constexpr uint8_t kSentByTheTool[] = {
    boot::kAck,
    boot::cmd::kDeviceSelection,
    boot::cmd::kClockModeSelection,
    boot::cmd::kClockModeInquiry,
    boot::cmd::kNewBitRate,
    boot::cmd::kProgramEraseTransition,
    boot::cmd::kUserAreaProgramming,
    boot::cmd::kErasureSelection,
    boot::cmd::kUserAreaBlankCheck,
    boot::cmd::kProgram256,
    boot::cmd::kMemoryRead,
    boot::cmd::kMemoryReadAlternate,
    boot::cmd::kBlockErasure,
    boot::cmd::kBlockErasureByAddress,
    boot::cmd::kIdCodeCheck,
    boot::cmd::kSupportedDevice,
    boot::cmd::kMultiplicationRatio,
    boot::cmd::kOperatingFrequency,
    boot::cmd::kUserBootAreaInfo,
    boot::cmd::kUserAreaInfo,
    boot::cmd::kEraseBlockInfo,
    boot::cmd::kProgrammingSize,
    boot::cmd::kDataAreaAvailability,
    boot::cmd::kDataAreaInfo,
    boot::cmd::kUserBootAreaProgramming,
    boot::cmd::kUserBootAreaSumCheck,
    boot::cmd::kUserAreaSumCheck,
    boot::cmd::kUserBootAreaBlankCheck,
    boot::cmd::kBootProgramStatus,
    boot::cmd::kDataAreaSumCheck,
    boot::cmd::kReadLockBitStatus,
    boot::cmd::kLockBitDisable,
    boot::cmd::kLockBitProgram,
    boot::cmd::kLockBitEnable,
    boot::cmd::kChecksum,
    boot::cmd::kRestart,
};

TEST(BootCommandTable, EveryCommandTheToolSendsHasOneRowAndAName) {
    for (const uint8_t command : kSentByTheTool) {
        const BootCommandInfo* row = FindBootCommand(command);
        ASSERT_NE(row, nullptr) << int{command};
        EXPECT_FALSE(BootCommandName(command).Translated().startsWith(QStringLiteral("コマンド")))
            << int{command};
        EXPECT_GT(row->timeoutMs, 0u) << int{command};
    }
    EXPECT_EQ(BootCommands().size(), std::size(kSentByTheTool));  // and no row the tool never sends
}

// The commands the failure texts once named by their byte alone, and the boot program's own two.
TEST(BootCommandTable, FailureTextsNameTheCommandInBothLanguages) {
    const struct {
        uint8_t command;
        const char* japanese;
        const char* english;
    } cases[] = {
        {0x4C, "ユーザブート領域ブランクチェック (0x4C)", "user-boot-area blank check (0x4C)"},
        {0x71, "リードロックビットステータス (0x71)", "read lock-bit status (0x71)"},
        {0x75, "ロックビット無効 (0x75)", "lock-bit disable (0x75)"},
        {0x77, "ロックビットプログラム (0x77)", "lock-bit program (0x77)"},
        {0x7A, "ロックビット有効 (0x7A)", "lock-bit enable (0x7A)"},
        {0xFF, "メモリリード (別コード) (0xFF)", "memory read (alternate code) (0xFF)"},
        {0x9F, "チェックサム要求 (0x9F)", "checksum request (0x9F)"},
        {0x9D, "リスタート (0x9D)", "restart (0x9D)"},
        {0x50, "256バイト書き込み (0x50)", nullptr},
        {0x33, "コマンド 0x33", nullptr},  // not a command: its byte alone
    };
    for (const auto& c : cases) {
        const DetailText name = BootCommandName(c.command);
        EXPECT_EQ(name.Translated(), QString::fromUtf8(c.japanese));
        if (c.english) {
            EXPECT_EQ(name.English(), QString::fromUtf8(c.english));
        }
    }
}

// The sized replies of the table are the ones the controller reads with a size field: an inquiry has one
// size byte, the memory read four, every other command a one-byte answer.
TEST(BootCommandTable, ReplyShapes) {
    EXPECT_EQ(FindBootCommand(boot::cmd::kUserAreaSumCheck)->sizeBytes, 1);
    EXPECT_EQ(FindBootCommand(boot::cmd::kUserAreaSumCheck)->reply, boot::reply::kUserAreaSumCheck);
    EXPECT_EQ(FindBootCommand(boot::cmd::kMemoryRead)->sizeBytes, 4);
    EXPECT_EQ(FindBootCommand(boot::cmd::kMemoryReadAlternate)->reply, boot::reply::kMemoryRead);
    EXPECT_EQ(FindBootCommand(boot::cmd::kErasureSelection)->sizeBytes, 0);
    EXPECT_EQ(FindBootCommand(boot::cmd::kErasureSelection)->reply, boot::kAck);
}

TEST(BootProtocolPrimitives, ACommandOfAnotherShapeOrNoneSendsNothing) {
    ScriptedController s;
    ASSERT_EQ(s.controller->OpenPort(1), 1);
    std::array<uint8_t, 258> buffer{};
    size_t total = 0;
    for (const uint8_t command : {boot::cmd::kErasureSelection, boot::cmd::kMemoryRead, uint8_t{0x33}}) {
        EXPECT_FALSE(s.controller->Boot().Inquiry(command, &total, buffer)) << int{command};
        EXPECT_FALSE(s.controller->Boot().SimpleCommand(boot::cmd::kUserAreaSumCheck));
    }
    EXPECT_FALSE(s.controller->Boot().SimpleCommand(0x33));
    EXPECT_TRUE(s.port->written.empty());
}

}  // namespace
