// The line models: a lost byte, a made-up byte, damage that grows with the bit rate, bursts. Each at its
// rate, each deterministic for its seed, none drawing while it is off, and each on the pty's wire.
#include <gtest/gtest.h>

#include <functional>

#include "sim/faults.h"
#include "sim/options.h"
#include "tests/sim/sim_rig.h"

namespace {

using vk6sim::FaultConfig;
using vk6sim::FaultState;
using vk6sim::LineDelivery;
using vk6sim::LineDirection;

constexpr int kBytes = 40000;

// What the line did to kBytes bytes sent one way at one speed.
struct Tally {
    int lost = 0;
    int extra = 0;
    int damaged = 0;
    std::vector<int> damagedRuns;  // lengths of the runs of damaged bytes, in order
    std::vector<uint8_t> delivered;
};

Tally Carry(const FaultConfig& config, uint64_t seed, uint32_t speed,
            LineDirection direction = LineDirection::ToDevice) {
    FaultState state(config, seed);
    Tally t;
    int run = 0;
    for (int i = 0; i < kBytes; ++i) {
        const auto sent = static_cast<uint8_t>(i * 37);
        const LineDelivery d = state.Carry(sent, speed, direction);
        t.delivered.insert(t.delivered.end(), d.begin(), d.end());
        if (d.count == 0) ++t.lost;
        if (d.count == 2) ++t.extra;
        const bool damaged = d.count > 0 && d.bytes[0] != sent;
        if (damaged) {
            ++t.damaged;
            // One bit, as a UART's damaged byte usually is.
            EXPECT_EQ(__builtin_popcount(d.bytes[0] ^ sent), 1);
            ++run;
        } else if (run > 0) {
            t.damagedRuns.push_back(run);
            run = 0;
        }
    }
    if (run > 0) t.damagedRuns.push_back(run);
    return t;
}

struct ModelCase {
    const char* name;
    std::function<void(FaultConfig&)> set;
    uint32_t speed;
    double lost, extra, damaged;  // expected fractions of the bytes sent
};

const ModelCase kModels[] = {
    {"lost byte", [](FaultConfig& f) { f.lostRate = 0.01; }, 115200, 0.01, 0, 0},
    {"extra byte", [](FaultConfig& f) { f.extraRate = 0.02; }, 115200, 0, 0.02, 0},
    {"speed damage at the reference", [](FaultConfig& f) { f.speedDamageRate = 0.01; }, 115200, 0, 0, 0.01},
    {"speed damage at twice the reference", [](FaultConfig& f) { f.speedDamageRate = 0.01; }, 230400, 0, 0,
     0.02},
    {"speed damage, steep, at twice the reference",
     [](FaultConfig& f) {
         f.speedDamageRate = 0.01;
         f.speedDamageExponent = 3;
     },
     230400, 0, 0, 0.08},
    {"speed damage, steep, at half the reference",
     [](FaultConfig& f) {
         f.speedDamageRate = 0.08;
         f.speedDamageExponent = 3;
     },
     57600, 0, 0, 0.01},
    {"speed damage at its own reference",
     [](FaultConfig& f) {
         f.speedDamageRate = 0.01;
         f.speedDamageReference = 1000000;
     },
     500000, 0, 0, 0.005},
    {"speed damage capped at every byte",
     [](FaultConfig& f) {
         f.speedDamageRate = 0.5;
         f.speedDamageExponent = 2;
     },
     1000000, 0, 0, 1.0},
    {"bursts of 8", [](FaultConfig& f) { f.burstRate = 0.001; }, 115200, 0, 0, 0.008},
    {"bursts of 3",
     [](FaultConfig& f) {
         f.burstRate = 0.002;
         f.burstLength = 3;
     },
     115200, 0, 0, 0.006},
};

class LineModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(LineModel, HappensAtItsRateAndNothingElseDoes) {
    const ModelCase& c = GetParam();
    FaultConfig config;
    c.set(config);
    EXPECT_TRUE(config.Any());
    const Tally t = Carry(config, 11, c.speed);
    // Within a fifth of the rate asked for (several hundred events each: far outside chance).
    const auto near = [](int count, double fraction) {
        const double expected = fraction * kBytes;
        return count >= expected * 0.8 && count <= expected * 1.2;
    };
    EXPECT_TRUE(c.lost == 0 ? t.lost == 0 : near(t.lost, c.lost)) << "lost " << t.lost;
    EXPECT_TRUE(c.extra == 0 ? t.extra == 0 : near(t.extra, c.extra)) << "extra " << t.extra;
    EXPECT_TRUE(c.damaged == 0 ? t.damaged == 0 : near(t.damaged, c.damaged)) << "damaged " << t.damaged;
    EXPECT_EQ(t.delivered.size(), static_cast<size_t>(kBytes - t.lost + t.extra));
    if (config.burstRate > 0) {
        // A burst damages its length of bytes in a row; two may meet, never overlap.
        ASSERT_FALSE(t.damagedRuns.empty());
        for (const int run : t.damagedRuns) EXPECT_EQ(run % static_cast<int>(config.burstLength), 0) << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, LineModel, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<ModelCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST_P(LineModel, IsTheSameForTheSameSeedAndAnotherForAnother) {
    FaultConfig config;
    GetParam().set(config);
    const uint32_t speed = GetParam().speed;
    const Tally a = Carry(config, 5, speed), b = Carry(config, 5, speed), other = Carry(config, 6, speed);
    EXPECT_EQ(a.delivered, b.delivered);
    EXPECT_NE(a.delivered, other.delivered);
}

// The damaged bit of --corrupt-rate draws as it always did: figures measured before the line models came
// stay comparable, and a model switched on does not move the others' draws.
TEST(LineModels, LeaveTheDamagedBitsDrawsAlone) {
    FaultConfig corrupt;
    corrupt.corruptRate = 0.01;
    FaultState plain(corrupt, 3), carried(corrupt, 3);
    FaultConfig withLoss = corrupt;
    withLoss.extraRate = 0.01;
    FaultState lossy(withLoss, 3);
    for (int i = 0; i < kBytes; ++i) {
        const auto sent = static_cast<uint8_t>(i);
        const uint8_t expected = plain.MaybeCorrupt(sent, 115200);
        const LineDelivery d = carried.Carry(sent, 115200, LineDirection::ToHost);
        ASSERT_EQ(d.count, 1);
        ASSERT_EQ(d.bytes[0], expected) << "byte " << i;
        const LineDelivery e = lossy.Carry(sent, 115200, LineDirection::ToHost);
        ASSERT_GE(e.count, 1);
        ASSERT_EQ(e.bytes[0], expected) << "byte " << i;
    }
}

// A burst is a stretch of time on one wire: bytes going the other way meanwhile are not part of it. With
// the two ways taking turns, a burst shared by both would leave runs of half its length on each.
TEST(LineModels, ABurstStaysOnItsWire) {
    FaultConfig config;
    config.burstRate = 0.002;
    config.burstLength = 8;
    FaultState state(config, 9);
    int runs[2] = {}, bursts = 0;
    for (int i = 0; i < kBytes; ++i) {
        const auto direction = static_cast<LineDirection>(i % 2);
        const bool damaged = state.Carry(0x00, 115200, direction).bytes[0] != 0x00;
        int& run = runs[i % 2];
        if (damaged) {
            ++run;
        } else if (run > 0) {
            EXPECT_EQ(run % 8, 0) << "a run of " << run << " at byte " << i;
            ++bursts;
            run = 0;
        }
    }
    EXPECT_GT(bursts, 20);
}

TEST(LineModels, OptionsMapOntoTheConfig) {
    const auto o =
        vk6sim::ParseOptions({"--lost-rate", "1e-4", "--extra-rate", "0.002", "--speed-damage-rate", "0.01",
                              "--speed-damage-reference", "250000", "--speed-damage-exponent", "2.5",
                              "--burst-rate", "1e-5", "--burst-length", "16"});
    const FaultConfig& f = o.config.faults;
    EXPECT_DOUBLE_EQ(f.lostRate, 1e-4);
    EXPECT_DOUBLE_EQ(f.extraRate, 0.002);
    EXPECT_DOUBLE_EQ(f.speedDamageRate, 0.01);
    EXPECT_EQ(f.speedDamageReference, 250000u);
    EXPECT_DOUBLE_EQ(f.speedDamageExponent, 2.5);
    EXPECT_DOUBLE_EQ(f.burstRate, 1e-5);
    EXPECT_EQ(f.burstLength, 16u);
    const FaultConfig defaults = vk6sim::ParseOptions({}).config.faults;
    EXPECT_FALSE(defaults.Any());
    EXPECT_EQ(defaults.speedDamageReference, 115200u);
    EXPECT_DOUBLE_EQ(defaults.speedDamageExponent, 1.0);
    EXPECT_EQ(defaults.burstLength, 8u);

    for (const auto& bad : std::vector<std::vector<std::string>>{{"--lost-rate", "1.5"},
                                                                 {"--extra-rate", "-0.1"},
                                                                 {"--speed-damage-rate", "often"},
                                                                 {"--speed-damage-reference", "0"},
                                                                 {"--speed-damage-exponent", "65"},
                                                                 {"--burst-rate", "0.1x"},
                                                                 {"--burst-length", "0"}})
        EXPECT_THROW(vk6sim::ParseOptions(bad), vk6sim::UsageError) << bad[0] << " " << bad[1];
}

// On the pty: what the line loses never reaches the module; what it makes up reaches it as well.
TEST(LineModels, ActOnThePtysWire) {
    const struct {
        const char* name;
        std::function<void(FaultConfig&)> set;
        uint64_t received;  // bytes the module took of one probe frame
        size_t replied;     // bytes of its reply that reached the tool
    } cases[] = {
        {"clean", [](FaultConfig&) {}, 14, 8},
        {"every byte lost", [](FaultConfig& f) { f.lostRate = 1.0; }, 0, 0},
        {"every byte doubled", [](FaultConfig& f) { f.extraRate = 1.0; }, 28, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = vk6test::BaseConfig();
        c.set(config.faults);
        vk6test::Rig rig = vk6test::StartRig(config);
        rig.wire->Send(vk6test::ProbeFrame());
        EXPECT_EQ(rig.wire->ReadUntilQuiet().size(), c.replied);
        EXPECT_EQ(rig.sim->stats().bytesReceived, c.received);
    }
}

}  // namespace
