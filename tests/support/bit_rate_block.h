// Boot settings that differ only in what the new-bit-rate frame carries: input frequency, bit rate, ratios.
#pragma once

#include <cstdint>

#include "writer/writer_settings.h"

inline SerialTargetBlock BitRateBlock(float mhz, int32_t bps, uint8_t ratio1, uint8_t ratio2,
                                      int32_t cpuKind = SerialTargetBlock{}.cpuKind) {
    SerialTargetBlock b;
    b.cpuKind = cpuKind;
    b.inputFrequencyMHz = mhz;
    b.newBitRate = bps;
    b.ratio1 = ratio1;
    b.ratio2 = ratio2;
    return b;
}
