/*
 * Checks the ring's index arithmetic at the edges of its 16384-byte storage: counting, reading and
 * writing across the end, overflow and clearing. Positions are set directly where filling the ring
 * would be a detour.
 */
#include "writer/port/receive_ring.h"

#include <gtest/gtest.h>

namespace {

struct AvailableCase {
    size_t write, read, expected;
};

TEST(ReceiveRing, UnreadCountWrapsAroundTheStorage) {
    // With write 5 and read 16380 the count is 5 + 16384 - 16380 = 9. Equal positions mean empty,
    // so at most 16383 bytes can be counted.
    const AvailableCase cases[] = {
        {0, 0, 0}, {5, 0, 5}, {5, 16380, 9}, {16383, 0, 16383}, {0, 1, 16383}, {100, 100, 0},
    };
    for (const auto& c : cases) {
        ReceiveRing ring;
        ring.SetPositions(c.write, c.read);
        EXPECT_EQ(ring.Available(), c.expected) << "write " << c.write << " read " << c.read;
    }
}

TEST(ReceiveRing, GetAtTheLastIndexWrapsToZero) {
    ReceiveRing ring;
    ring.SetPositions(16383, 16383);
    ring.Put(0xAB);
    EXPECT_EQ(ring.WritePos(), 0u);
    EXPECT_EQ(ring.Get(), 0xAB);
    EXPECT_EQ(ring.ReadPos(), 0u);
}

TEST(ReceiveRing, OverflowOverwritesTheOldestBytesWithoutLeavingTheStorage) {
    ReceiveRing ring;
    for (size_t i = 0; i < ReceiveRing::kSize + 10; ++i) ring.Put(static_cast<uint8_t>(i));
    // 16394 bytes in: the count has wrapped to 10 and the first 10 slots hold the newest bytes.
    EXPECT_EQ(ring.Available(), 10u);
    EXPECT_EQ(ring.Peek(0), static_cast<uint8_t>(ReceiveRing::kSize));
    EXPECT_EQ(ring.Peek(ReceiveRing::kSize + 3), ring.Peek(3));  // any index stays inside the storage
}

TEST(ReceiveRing, PeekSeesBytesByIndexAfterClear) {
    ReceiveRing ring;
    ring.Put(1);
    // Moves both positions off zero, so that Clear has something to reset.
    ring.Get();
    ring.Clear();
    EXPECT_EQ(ring.WritePos(), 0u);
    EXPECT_EQ(ring.ReadPos(), 0u);
    ring.Put(0x11);
    ring.Put(0x22);
    EXPECT_EQ(ring.Peek(0), 0x11);
    EXPECT_EQ(ring.Peek(1), 0x22);
    EXPECT_EQ(ring.Available(), 2u);
}

}  // namespace
