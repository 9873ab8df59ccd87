/*
 * Tells whether a configuration asks for any fault, and damages bytes on their way over the line.
 * Carry sends each byte through MaybeCorrupt, which draws from this state's own generator, and
 * then through the line models with their separate streams. Both stages count into the same fired_
 * map.
 */
#include "sim/faults.h"

namespace vk6sim {

bool FaultConfig::Any() const {
    // lineFaultTimes and replySplitGapMs stay out: their defaults, 1 and 50, would make this true
    // with no fault set.
    return silent || onlySpeed || ackSecondModeSet || noRomVersion || otherModel || rejectProgramCode ||
           refuseBitRateMatch || nakErase || dropErase || nakPage || dropPage || corruptPage ||
           crcBlindPage || sumBlindPage || blankCheckTop || wrongCrc || powerCutAfterPage ||
           refuseEepromInit || corruptRate > 0 || replyDelayMs || matchReplyDelayMs || replySplit ||
           garbleAbove || !reportedVersion.empty() || damagePageAck || losePage || partPageLoseAck ||
           badSumPage || damageCrcReply || damageCrcValue || damageSumReply || damageReadReply ||
           damageVersionReply || loseEepromWriteAck || LineModelsOn(*this);
}

uint8_t FaultState::MaybeCorrupt(uint8_t byte, uint32_t lineSpeed) {
    // A link that does not carry the speed: a cable too long or an adapter too slow for it.
    if (config_.garbleAbove != 0 && lineSpeed > config_.garbleAbove) {
        ++fired_["garble-above"];
        return FlipOneBit(rng_, byte);
    }
    if (!DrawWithProbability(rng_, config_.corruptRate)) return byte;
    ++fired_["corrupt-byte"];
    return FlipOneBit(rng_, byte);
}

LineDelivery FaultState::Carry(uint8_t byte, uint32_t lineSpeed, LineDirection direction) {
    return line_.Carry(config_, MaybeCorrupt(byte, lineSpeed), lineSpeed, direction, fired_);
}

}  // namespace vk6sim
