// The facts reports and checks take from an image: its version block, its byte sum and the SHA-256 of the
// part the update writes.
#include "writer/image/image_facts.h"

#include <gtest/gtest.h>

#include <cstring>

#include "writer/target_map.h"
#include "writer/writer_settings.h"

namespace {

const TargetMap k64K = TargetMapFor(cpu_kind::kRX231, 7);  // 0xFFFF0000-0xFFFFFFFF

std::vector<uint8_t> WithBlock(const char* block16) {
    std::vector<uint8_t> image(k64K.RomBytes(), 0xFF);
    std::memcpy(image.data() + (0xFFFFBFF0u - k64K.romStart), block16, 16);
    return image;
}

TEST(ImageFacts, TheVersionBlockIsReadOnlyWhenItIsWhole) {
    EXPECT_EQ(ImageRomVersion(WithBlock("VK6ROMV1.02.000\0"), k64K), QStringLiteral("V1.02.000"));
    EXPECT_EQ(ImageRomVersion(WithBlock("VK6ROMV1.02.000X"), k64K), std::nullopt) << "no terminating zero";
    EXPECT_EQ(ImageRomVersion(WithBlock("VK5ROMV1.02.000\0"), k64K), std::nullopt) << "another mark";
    EXPECT_EQ(ImageRomVersion(std::vector<uint8_t>(100, 0x00), k64K), std::nullopt) << "an image too short";
}

TEST(ImageFacts, SumAndSha256CoverWhatTheUpdateWrites) {
    std::vector<uint8_t> image(k64K.RomBytes(), 0xFF);
    EXPECT_EQ(WrittenPart(image, k64K).size(), 0xC000u);
    EXPECT_EQ(ByteSum(WrittenPart(image, k64K)), 0xC000u * 0xFF);
    EXPECT_EQ(WrittenPartSha256(image, k64K),
              QStringLiteral("abd8e2a70d51a53287941838446e6ed141005d401faf597fd7c6de0bbc8c329d"));
    image.back() = 0x00;  // the protected top is not part of it
    EXPECT_EQ(WrittenPartSha256(image, k64K),
              QStringLiteral("abd8e2a70d51a53287941838446e6ed141005d401faf597fd7c6de0bbc8c329d"));
    EXPECT_EQ(ByteSum(std::vector<uint8_t>{0xFF, 0xFF, 0x02}), 0x200u) << "32 bits, no carry lost";
}

}  // namespace
