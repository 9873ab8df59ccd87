// The boot program's bit rate when the tool picks it: the rates to try, fastest first, and what to name
// when a rate was taken but the link does not carry it.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "writer/boot/frame_values.h"

struct WriterSettings;

// Tried from the first: the fastest the R/W's boot program may accept, down to the usual default.
std::vector<int32_t> DefaultAutoBitRates();

// "1000000,500000,115200" (spaces allowed) as a list ordered fastest first without repeats; nullopt for an
// empty list or an entry that is not a positive whole number.
std::optional<std::vector<int32_t>> ParseBitRateList(const QString& text);

// The rates an update tries, in order, when it picks the rate itself; empty when the rate is fixed.
std::vector<int32_t> AutoBitRatesToTry(const WriterSettings& settings);

// The next rate of the list below `failed` (nullopt: none is slower).
std::optional<int32_t> NextSlowerRate(const std::vector<int32_t>& rates, int32_t failed);

// The usual rates of a serial line from the fastest the boot program may take down to 9600 bit/s.
std::vector<int32_t> StandardBitRates();
// The fixed rate to name after `failed` was taken but not carried: the next slower of the rates tried,
// else the next slower standard rate, so that the advice never names the failed rate again (a list of one
// rate has none slower); nullopt when no standard rate is slower either.
std::optional<int32_t> SlowerRateToName(const std::vector<int32_t>& rates, int32_t failed);

// The rates a boot preparation tries, in order: the automatic ones, or (empty) the block's fixed rate.
std::vector<int32_t> BitRatesToPrepare(const SerialTargetBlock& block, const std::vector<int32_t>& autoRates);
// The block's new-bit-rate frame values with `rate` in place of its own.
CheckedBitRateSettings CheckBitRate(const SerialTargetBlock& block, int32_t rate);
// The first of the rates a new-bit-rate frame cannot carry with the block's other values; nullopt when
// every one fits. Checked before the first byte goes out: a value is refused, never cut down to fit.
std::optional<FrameValueProblem> FirstUnfitBitRate(const SerialTargetBlock& block,
                                                   const std::vector<int32_t>& rates);
