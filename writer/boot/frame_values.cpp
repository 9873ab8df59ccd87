/*
 * Decides whether the values of the new-bit-rate frame fit their fields, words the refusal when
 * one does not, and converts a block whose values all fit. The range checks return nothing for a
 * good value and a FrameValueProblem holding the value as text for a bad one. That problem then
 * goes to one of the two message functions, which take names, units and limits from Describe.
 * Range checks come before narrowing, so the casts in CheckBitRateSettings never wrap a value.
 */
#include "writer/boot/frame_values.h"

#include <QCoreApplication>
#include <charconv>
#include <cmath>

namespace {

constexpr double kMaxFrequency100 = 65535.0;  // 16 bits of 0.01 MHz
constexpr int64_t kMinBitRate = 100;          // one unit of 100 bit/s: no port runs at 0
// The division by 100 drops up to 99 bit/s, so 6553599 still gives 65535, while 6553600 would give
// 65536 and wrap to 0 in 16 bits.
constexpr int64_t kMaxBitRate = 65535 * 100 + 99;
constexpr int64_t kMinRatio = 1;
constexpr int64_t kMaxRatio = 255;

struct Description {
    const char* nameJa;  // the log line's name, translated where shown
    const char* nameEn;
    const char* unitJa;  // follows the number without a blank
    const char* unitEn;  // follows the number after a blank
    const char* low;
    const char* high;
};

// The limits here are texts kept apart from the constants above; change both together, or a
// message names a range the checks do not apply. A value outside the enum gets empty strings
// rather than null pointers, which the message functions can read.
Description Describe(FrameValue value) {
    switch (value) {
        case FrameValue::InputFrequency:
            return {QT_TRANSLATE_NOOP("FrameValues", "入力周波数"),
                    "input frequency",
                    "MHz",
                    "MHz",
                    "0.00",
                    "655.35"};
        case FrameValue::NewBitRate:
            return {QT_TRANSLATE_NOOP("FrameValues", "通信スピード"),
                    "new bit rate",
                    "bps",
                    "bit/s",
                    "100",
                    "6553599"};
        case FrameValue::Ratio1:
            return {
                QT_TRANSLATE_NOOP("FrameValues", "逓倍比１"), "multiplication ratio 1", "", "", "1", "255"};
        case FrameValue::Ratio2:
            return {
                QT_TRANSLATE_NOOP("FrameValues", "逓倍比２"), "multiplication ratio 2", "", "", "1", "255"};
    }
    return {"", "", "", "", "", ""};
}

// The shortest text that reads back as the same value (a float setting shows as typed, not widened).
template <typename Number>
QString Shortest(Number value) {
    char text[64];
    // to_chars writes no terminating zero, so the length comes from the end pointer.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return QString::fromLatin1(text, static_cast<qsizetype>(end - text));
}

// NaN fails both comparisons.
bool FrequencyFits(double mhz) {
    return mhz >= 0.0 && mhz * 100.0 <= kMaxFrequency100;
}

bool InRange(int64_t value, int64_t low, int64_t high) {
    return value >= low && value <= high;
}

}  // namespace

std::optional<FrameValueProblem> CheckInputFrequency(double mhz) {
    if (FrequencyFits(mhz)) return std::nullopt;
    return FrameValueProblem{FrameValue::InputFrequency, Shortest(mhz)};
}

std::optional<FrameValueProblem> CheckNewBitRate(int64_t bitsPerSecond) {
    if (InRange(bitsPerSecond, kMinBitRate, kMaxBitRate)) return std::nullopt;
    return FrameValueProblem{FrameValue::NewBitRate, QString::number(bitsPerSecond)};
}

// Takes int64_t so that a wide input is judged before any narrowing: 256 is refused here, where a
// uint8_t parameter would have turned it into 0. The caller says which ratio it is, and that
// choice only affects the message.
std::optional<FrameValueProblem> CheckRatio(FrameValue ratio, int64_t value) {
    if (InRange(value, kMinRatio, kMaxRatio)) return std::nullopt;
    return FrameValueProblem{ratio, QString::number(value)};
}

QString FrameValueLogLine(const FrameValueProblem& problem) {
    const Description d = Describe(problem.value);
    // The unit stands at both %3 places, and the multi-argument arg fills all places in one pass,
    // so a percent sign in an inserted text is not taken for a place.
    return QCoreApplication::translate("FrameValues", "%1 %2%3 は範囲外です（%4～%5%3）")
        .arg(QCoreApplication::translate("FrameValues", d.nameJa), problem.given, QString::fromUtf8(d.unitJa),
             QString::fromLatin1(d.low), QString::fromLatin1(d.high));
}

QString FrameValueReason(const FrameValueProblem& problem) {
    const Description d = Describe(problem.value);
    // The blank belongs to the unit, so a ratio, which has none, reads "allowed 1 to 255" with
    // nothing trailing.
    const QString unit = *d.unitEn ? QStringLiteral(" ") + QString::fromLatin1(d.unitEn) : QString();
    return QStringLiteral("%1 %2%3 does not fit the boot-mode frame: allowed %4 to %5%3")
        .arg(QString::fromLatin1(d.nameEn), problem.given, unit, QString::fromLatin1(d.low),
             QString::fromLatin1(d.high));
}

CheckedBitRateSettings CheckBitRateSettings(const SerialTargetBlock& block) {
    CheckedBitRateSettings checked;
    // Not CheckInputFrequency, whose double parameter would widen a float setting before it is
    // printed: 655.36 would show as 655.3599853515625.
    if (!FrequencyFits(block.inputFrequencyMHz))
        checked.problem = FrameValueProblem{FrameValue::InputFrequency, Shortest(block.inputFrequencyMHz)};
    else if (auto ratio1 = CheckRatio(FrameValue::Ratio1, block.ratio1))
        checked.problem = ratio1;
    else if (auto ratio2 = CheckRatio(FrameValue::Ratio2, block.ratio2))
        checked.problem = ratio2;
    else if (auto rate = CheckNewBitRate(block.newBitRate))
        checked.problem = rate;
    // From here on every value is in range, so exactly one of problem and arguments is set on
    // return.
    if (checked.problem) return checked;
    checked.arguments = NewBitRateArguments{
        static_cast<uint16_t>(block.newBitRate / 100),
        static_cast<uint16_t>(std::trunc(static_cast<double>(block.inputFrequencyMHz) * 100.0)),
        block.ratio1,
        block.ratio2,
    };
    return checked;
}
