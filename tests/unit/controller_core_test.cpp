// Creation, settings copy, target map and the log rule of the writer controller.
#include <gtest/gtest.h>

#include "tests/support/controller_fixture.h"
#include "writer/image/crc16.h"

namespace {

// Port 0 is COM1 in the controller's copy of the block; the main window's record keeps its 0.
TEST(ControllerCreation, PortZeroIsCom1InTheControllersCopyOnly) {
    // The record is filled before the controller exists, because the port's device name is checked
    // right after construction with no further call. Port 0 thus has to become 1 while the
    // controller is being created.
    WriterSettings settings;
    settings.block.portNumber = 0;
    ScriptedController s(settings);
    EXPECT_EQ(s.controller->Block().portNumber, 1);
    EXPECT_EQ(s.settings.block.portNumber, 0);
#ifdef _WIN32
    EXPECT_EQ(s.port->device_, QStringLiteral("COM1"));
#else
    EXPECT_EQ(s.port->device_, QStringLiteral("/dev/ttyS0"));
#endif
}

// Until an image is loaded an update is refused: the erased image area is nothing to write.
TEST(ControllerCreation, AFreshControllerHasNoImageToWrite) {
    ScriptedController s;
    EXPECT_EQ(s.controller->UpdateRefusal(), ImageRefusal::NoImage);
}

// The fields are set before construction and read back from the port with no other call, so
// creation alone must carry them over. Parity 0x102 leaves 0x02 once the high byte is dropped,
// which the port holds as even.
TEST(ControllerCreation, SerialSettingsFromTheBlock) {
    WriterSettings settings;
    settings.block.speed = 38400;
    settings.block.parity = 0x102;  // only the low 8 bits count: even
    settings.block.flowControl = 1;
    ScriptedController s(settings);
    EXPECT_EQ(s.port->BaudRate(), 38400);
    EXPECT_EQ(s.port->parity_, SerialPort::Parity::Even);
    EXPECT_EQ(s.port->flow_, SerialPort::FlowControl::Hardware);
}

TEST(SetTargetMap, StoresBothValuesAndLeavesTheImageAlone) {
    ScriptedController s;
    auto& c = *s.controller;
    c.SetTargetMap(6, 16);
    EXPECT_EQ(c.Block().cpuKind, 6);
    EXPECT_EQ(c.Block().romSizeIndex, 16);
    EXPECT_EQ(c.Map().romStart, 0xFFF00000u);
    EXPECT_EQ(c.Map().deviceCode, (std::array<uint8_t, 4>{'7', '5', '0', '5'}));
    // The image stays at 262144 bytes (256 KiB) although romStart 0xFFF00000 lies 1 MiB below the
    // 4 GiB mark: choosing a map must not resize the buffer.
    EXPECT_EQ(c.Image().Bytes().size(), 262144u);
    c.SetTargetMap(5, 10);
    EXPECT_EQ(c.Map().romStart, 0xFFFF0000u);
}

TEST(AddLog, UnforcedLinesOnlyWithTheDebugDisplay) {
    ScriptedController s;
    s.controller->AddLog(QStringLiteral("hidden"), false);
    s.controller->AddLog(QStringLiteral("shown"), true);
    // The switch acts on later lines only. "hidden" was dropped when it was added, not kept back,
    // so it doesn't appear now.
    s.controller->Log().SetDebugDisplay(true);
    s.controller->AddLog(QStringLiteral("debug"), false);
    EXPECT_EQ(s.log.lines, (QStringList{QStringLiteral("shown"), QStringLiteral("debug")}));
}

TEST(AddLog, AFullLogIsClearedBeforeTheNextLine) {
    ScriptedController s;
    for (int i = 0; i < 999; ++i) s.controller->AddLog(QString::number(i), true);
    s.controller->AddLog(QStringLiteral("1000th"), true);
    ASSERT_EQ(s.log.LineCount(), 1000);
    EXPECT_EQ(s.log.lines.last(), QStringLiteral("1000th"));
    s.controller->AddLog(QStringLiteral("first of the new log"), true);
    EXPECT_EQ(s.log.lines, QStringList{QStringLiteral("first of the new log")});
}

TEST(ShowErrorBox, ShowsTheKeptTextAsAnError) {
    ScriptedController s;
    s.controller->Reader().SetErrorText(QStringLiteral("R/Wモジュールが見つかりませんでした。"));
    s.controller->ShowErrorBox();
    // Fatal on purpose, since indexing messages[0] in an empty list would be undefined.
    ASSERT_EQ(s.host.messages.size(), 1u);
    EXPECT_EQ(s.host.messages[0].first, QStringLiteral("R/Wモジュールが見つかりませんでした。"));
    EXPECT_EQ(s.host.messages[0].second, Host::MessageKind::Error);
}

}  // namespace
