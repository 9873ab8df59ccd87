// Settings that the boot-mode frames carry in narrower fields: whether a value fits its field, and what to
// tell the user when it does not. A value that does not fit is refused, never cut down to what the field
// holds: the chip would run with a value the log does not show.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "writer/writer_settings.h"

// The values of the new-bit-rate frame (0x3F), in the units the settings hold them:
// input frequency in MHz, sent in 0.01 MHz in 16 bits: 0.00 to 655.35 (0 is what the RX231 is sent);
// new bit rate in bit/s, sent in 100 bit/s in 16 bits, the remainder dropped: 100 to 6553599;
// multiplication ratios, one byte each: 1 to 255 (a ratio of 0 multiplies nothing).
enum class FrameValue { InputFrequency, NewBitRate, Ratio1, Ratio2 };

struct FrameValueProblem {
    FrameValue value;
    QString given;  // the value as given, shortest exact text
    bool operator==(const FrameValueProblem&) const = default;
};

// Empty when the value fits its field.
std::optional<FrameValueProblem> CheckInputFrequency(double mhz);
std::optional<FrameValueProblem> CheckNewBitRate(int64_t bitsPerSecond);
std::optional<FrameValueProblem> CheckRatio(FrameValue ratio, int64_t value);

// The log line (the tool's language) and the command line's reason (English, as the JSON carries it);
// both name the value and its range.
QString FrameValueLogLine(const FrameValueProblem& problem);
QString FrameValueReason(const FrameValueProblem& problem);

// The arguments of NewBitRateSelection, converted from settings whose every value fits.
struct NewBitRateArguments {
    uint16_t rate100 = 0;
    uint16_t frequency100 = 0;
    uint8_t ratio1 = 0;
    uint8_t ratio2 = 0;
    bool operator==(const NewBitRateArguments&) const = default;
};

// Every value of the block that goes into the frame, whatever the CPU: the arguments, or the first value
// that does not fit, in the settings dialog's order (frequency, ratio 1, ratio 2, bit rate).
struct CheckedBitRateSettings {
    std::optional<NewBitRateArguments> arguments;
    std::optional<FrameValueProblem> problem;
};
CheckedBitRateSettings CheckBitRateSettings(const SerialTargetBlock& block);
