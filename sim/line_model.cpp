/*
 * Carries single bytes over a simulated wire and hands back zero, one or two bytes for each. Speed
 * damage comes first, then burst damage, loss and the made-up byte, each drawn from its own
 * generator. Generators and burst counters live on between calls, so a result depends on every
 * byte carried before it.
 */
#include "sim/line_model.h"

#include <algorithm>
#include <cmath>

#include "sim/faults.h"

namespace vk6sim {

namespace {

// One stream per model: the seed and the model's own number.
std::mt19937_64 Stream(uint64_t seed, uint32_t model) {
    std::seed_seq sequence{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32), model};
    return std::mt19937_64(sequence);
}

}  // namespace

double SpeedDamageProbability(const FaultConfig& config, uint32_t lineSpeed) {
    if (config.speedDamageRate <= 0 || config.speedDamageReference == 0) return 0.0;
    // With rate 0.001, reference 115200 and exponent 1, a line at 230400 gives 0.002; exponent 2
    // gives 0.004.
    const double scale = static_cast<double>(lineSpeed) / config.speedDamageReference;
    return std::min(1.0, config.speedDamageRate * std::pow(scale, config.speedDamageExponent));
}

bool LineModelsOn(const FaultConfig& config) {
    return config.lostRate > 0 || config.extraRate > 0 || config.speedDamageRate > 0 ||
           (config.burstRate > 0 && config.burstLength > 0);
}

LineModels::LineModels(uint64_t seed)
    : speed_(Stream(seed, 1)), burst_(Stream(seed, 2)), lost_(Stream(seed, 3)), extra_(Stream(seed, 4)) {}

bool DrawWithProbability(std::mt19937_64& stream, double probability) {
    if (probability <= 0) return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(stream) < probability;
}

uint8_t FlipOneBit(std::mt19937_64& stream, uint8_t byte) {
    return static_cast<uint8_t>(byte ^ (1u << std::uniform_int_distribution<uint32_t>(0, 7)(stream)));
}

LineDelivery LineModels::Carry(const FaultConfig& config, uint8_t byte, uint32_t lineSpeed,
                               LineDirection direction, std::map<std::string, uint64_t>& fired) {
    if (DrawWithProbability(speed_, SpeedDamageProbability(config, lineSpeed))) {
        ++fired["speed-damage"];
        byte = FlipOneBit(speed_, byte);
    }
    uint32_t& burstLeft = burstLeft_[static_cast<size_t>(direction)];
    // No new burst is drawn while one is running. A burst of 8 damages the byte it starts at and
    // the next seven in the same direction.
    if (burstLeft == 0 && config.burstLength > 0 && DrawWithProbability(burst_, config.burstRate)) {
        ++fired["burst"];
        burstLeft = config.burstLength;
    }
    if (burstLeft > 0) {
        --burstLeft;
        ++fired["burst-byte"];
        byte = FlipOneBit(burst_, byte);
    }
    LineDelivery delivery;
    // Loss is decided after the damage, so a lost byte has still used up one step of a running
    // burst. It returns before the extra-byte draw, so nothing made up follows it.
    if (DrawWithProbability(lost_, config.lostRate)) {
        ++fired["lost-byte"];
        return delivery;
    }
    delivery.bytes[delivery.count++] = byte;
    if (DrawWithProbability(extra_, config.extraRate)) {
        ++fired["extra-byte"];
        delivery.bytes[delivery.count++] =
            static_cast<uint8_t>(std::uniform_int_distribution<uint32_t>(0, 255)(extra_));
    }
    return delivery;
}

}  // namespace vk6sim
