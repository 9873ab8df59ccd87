// The firmware image part on its own: loading, the CRC's range, the state one controller gives another.
#include "writer/image/firmware_image.h"

#include <gtest/gtest.h>

#include "tests/support/recording_host.h"
#include "writer/image/crc16.h"
#include "writer/writer_settings.h"

namespace {

struct ImageRig {
    TargetMap map = TargetMapFor(cpu_kind::kRX231, 11);  // 256K
    RecordingHost host;
    RecordingLogArea area;
    WriterLog log{&area};
    FirmwareImage image{map, host, log};
    ImageRig() { image.Reset(); }
};

TEST(FirmwareImage, LoadAndCrcStayInsideTheImage) {
    ImageRig r;
    EXPECT_EQ(r.image.Crc(), 0x399F);  // erased, 240 KB covered
    EXPECT_FALSE(r.image.Present());
    std::vector<uint8_t> resource(262144, 0xFF);
    resource[0x3C000] = 0x00;  // above the CRC end: outside the CRC
    r.image.LoadEmbedded(resource);
    EXPECT_TRUE(r.image.Present());
    EXPECT_EQ(r.image.Origin(), ImageOrigin::Embedded);
    EXPECT_EQ(r.image.Crc(), 0x399F);
    // A larger ROM chosen after loading (the map is the controller's, held by reference): the CRC covers
    // the image and reads nothing past it.
    r.map = TargetMapFor(cpu_kind::kRX231, 18);
    EXPECT_EQ(r.image.Crc(), Crc16X25(resource));
}

// One image, read and judged once, for every module of a run: what one part holds, another takes whole,
// and a later change to the first does not reach the second.
TEST(FirmwareImage, StateGoesWholeFromOneImageToAnother) {
    ImageRig first;
    std::vector<uint8_t> bytes(262144, 0xFF);
    bytes[0x100] = 0x12;
    first.image.LoadEmbedded(bytes);
    const ImageState state = first.image.State();
    first.image.Reset();

    ImageRig second;
    second.image.Restore(state);
    EXPECT_TRUE(second.image.Present());
    EXPECT_EQ(second.image.Bytes()[0x100], 0x12);
    EXPECT_EQ(second.image.Crc(), Crc16X25(std::span<const uint8_t>(bytes).first(0x3C000)));
    EXPECT_FALSE(first.image.Present());
    EXPECT_EQ(second.image.UpdateRefusal(CpuProfileOrDefault(cpu_kind::kRX231).erase), ImageRefusal::None);
}

}  // namespace
