// What a real line does to bytes besides flipping a bit: loses one, adds one it made up, damages more the
// faster it runs, damages a run of bytes at once. Each model draws from its own stream of the seed, so that
// switching one on leaves the others' draws (and every older figure) as they were.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>

namespace vk6sim {

struct FaultConfig;

enum class LineDirection : uint8_t { ToDevice = 0, ToHost = 1 };

// What the line hands on for one byte sent: nothing (lost), the byte (perhaps damaged), or the byte and one
// the line made up.
struct LineDelivery {
    std::array<uint8_t, 2> bytes{};
    uint8_t count = 0;

    const uint8_t* begin() const { return bytes.data(); }
    const uint8_t* end() const { return bytes.data() + count; }
};

// The byte-damage probability of the speed model at a line speed: rate × (speed / reference)^exponent, at
// most 1 (0 with the model off).
double SpeedDamageProbability(const FaultConfig& config, uint32_t lineSpeed);

// Whether any of these models is on.
bool LineModelsOn(const FaultConfig& config);

// One draw of `stream` that comes out true with `probability`; at 0 or below nothing is drawn.
bool DrawWithProbability(std::mt19937_64& stream, double probability);
// The byte with one bit, drawn from `stream`, flipped: a UART's usual damage.
uint8_t FlipOneBit(std::mt19937_64& stream, uint8_t byte);

class LineModels {
  public:
    explicit LineModels(uint64_t seed);

    // One byte as the line carries it; `byte` has already met the damaged bit (corruptRate, garbleAbove).
    // `fired` counts what happened, by model.
    LineDelivery Carry(const FaultConfig& config, uint8_t byte, uint32_t lineSpeed, LineDirection direction,
                       std::map<std::string, uint64_t>& fired);

  private:
    std::mt19937_64 speed_, burst_, lost_, extra_;
    // Bytes of a burst still to damage, each way: a burst is a stretch of time on one wire.
    std::array<uint32_t, 2> burstLeft_{};
};

}  // namespace vk6sim
