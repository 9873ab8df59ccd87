// Frames, checksums, dumps, port texts and the device tables: exact values.
#include <gtest/gtest.h>

#include <vector>

#include "crc16.h"
#include "hex_dump.h"
#include "port_names.h"
#include "reader_frame.h"
#include "target_map.h"

namespace {

TEST(ComPortNumber, ReadsTheDecimalAfterThePrefix) {
    const struct {
        const char* text;
        std::optional<int> expected;
    } cases[] = {
        {"COM12", 12},          {"COM1", 1},
        {"COM255", 255},        {"COM", std::nullopt},
        {"COMx", std::nullopt}, {"COM1a", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ComPortNumber(QString::fromLatin1(c.text)), c.expected) << c.text;
    EXPECT_EQ(ComPortName(12), QStringLiteral("COM12"));
}

TEST(ComPortDevice, FixedLinuxMappingWithoutALinkDirectory) {
    qunsetenv("VK6_COM_DIR");
    const struct {
        int com;
        const char* device;
    } cases[] = {
        {1, "/dev/ttyS0"},    {32, "/dev/ttyS31"},   {33, "/dev/ttyUSB0"},
        {65, "/dev/ttyACM0"}, {96, "/dev/ttyACM31"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComPortDevice(c.com), QString::fromLatin1(c.device));
        EXPECT_EQ(ComNumberForDevice(QString::fromLatin1(c.device)), c.com);
    }
    EXPECT_TRUE(ComPortDevice(97).isEmpty());
}

TEST(HexDump, TwoUppercaseDigitsAndABlankPerByte) {
    const uint8_t bytes[] = {0x02, 0x00, 0x4F};
    EXPECT_EQ(HexDump(QStringLiteral("TX: "), bytes, 3), QStringLiteral("TX: 02 00 4F "));
    const uint8_t frame[] = {0x02, 0x00, 0x4E, 0x0A, 0x9B, '1', '2', '3', 0x03, 0xab};
    EXPECT_EQ(HexDump(QString(), frame, sizeof frame, SecretSpan{5, 3}),
              QStringLiteral("02 00 4E 0A 9B ** ** ** 03 AB "));
}

TEST(ReaderFrame, ChecksumsOfTheKnownFrames) {
    const std::vector<uint8_t> version = {0x02, 0x00, 0x4F, 0x02, 0x90, 0x00, 0x03};
    const std::vector<uint8_t> modelO = {0x02, 0x00, 0x4F, 0x01, 0x93, 0x03};
    const std::vector<uint8_t> modelG = {0x02, 0x00, 0x47, 0x01, 0x93, 0x03};
    EXPECT_EQ(FrameSum(version), 0xE6);
    EXPECT_EQ(FrameSum(modelO), 0xE8);
    EXPECT_EQ(FrameSum(modelG), 0xE0);
    const uint8_t probe[] = {0x00, 0x00, 0x00, 0x08, 0x01, 0x00, 0x00};
    EXPECT_EQ(ReaderFrame(0x4E, probe), (std::vector<uint8_t>{0x02, 0x00, 0x4E, 0x07, 0x00, 0x00, 0x00, 0x08,
                                                              0x01, 0x00, 0x00, 0x03, 0x63, 0x0D}));
    // A frame cut short is summed over what is there, never past it.
    const std::vector<uint8_t> cut = {0x02, 0x00, 0x4F, 0xFF};
    EXPECT_EQ(FrameSum(cut), static_cast<uint8_t>(0x02 + 0x4F + 0xFF));
}

TEST(Crc16X25, CheckValues) {
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(Crc16X25(digits), 0x906E);
    const std::vector<uint8_t> erased(240 * 1024, 0xFF);
    EXPECT_EQ(Crc16X25(erased), 0x399F);
}

TEST(TargetMap, DeviceCodesAndRomStarts) {
    EXPECT_EQ(TargetMapFor(5, 11), (TargetMap{{'8', 'a', '0', '2'}, 0xFFFC0000u, 0xFFFFFFFFu, 0xFFFFBFFFu}));
    EXPECT_EQ(DeviceCodeFor(6), (std::array<uint8_t, 4>{0x37, 0x35, 0x30, 0x35}));
    EXPECT_EQ(DeviceCodeFor(7), (std::array<uint8_t, 4>{0x37, 0x6E, 0x30, 0x35}));
    const uint32_t expected[] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000,
                                 0xFFFF8000, 0xFFFF4000, 0xFFFF0000, 0xFFFE8000, 0xFFFE0000,
                                 0xFFFF0000, 0xFFFC0000, 0xFFFF0000, 0xFFFA0000, 0xFFF80000,
                                 0xFFF40000, 0xFFF00000, 0xFFE80000, 0xFFE00000};
    for (int index = 0; index < 19; ++index)
        EXPECT_EQ(RomStartFor(index), expected[index]) << "index " << index;
    for (const int outside : {-1, 19, 1000}) EXPECT_EQ(RomStartFor(outside), 0xFFFF0000u) << outside;
}

}  // namespace
