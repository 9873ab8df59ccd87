#include "writer/boot/bit_rate_choice.h"

#include <QStringList>
#include <algorithm>

#include "writer/writer_settings.h"

std::vector<int32_t> DefaultAutoBitRates() {
    return {1000000, 500000, 250000, 115200};
}

std::optional<std::vector<int32_t>> ParseBitRateList(const QString& text) {
    std::vector<int32_t> rates;
    for (const QString& part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok, 10);
        if (!ok || value <= 0) return std::nullopt;
        rates.push_back(value);
    }
    std::sort(rates.begin(), rates.end(), std::greater<>());
    rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
    return rates;
}

std::vector<int32_t> AutoBitRatesToTry(const WriterSettings& settings) {
    if (!settings.main.autoBitRate) return {};
    return settings.main.autoBitRates.empty() ? DefaultAutoBitRates() : settings.main.autoBitRates;
}

std::optional<int32_t> NextSlowerRate(const std::vector<int32_t>& rates, int32_t failed) {
    std::optional<int32_t> next;
    for (const int32_t rate : rates)
        if (rate < failed && (!next || rate > *next)) next = rate;
    return next;
}

std::vector<int32_t> StandardBitRates() {
    return {1000000, 500000, 250000, 115200, 57600, 38400, 19200, 9600};
}

std::optional<int32_t> SlowerRateToName(const std::vector<int32_t>& rates, int32_t failed) {
    if (const std::optional<int32_t> next = NextSlowerRate(rates, failed)) return next;
    return NextSlowerRate(StandardBitRates(), failed);
}

std::vector<int32_t> BitRatesToPrepare(const SerialTargetBlock& block,
                                       const std::vector<int32_t>& autoRates) {
    return autoRates.empty() ? std::vector<int32_t>{block.newBitRate} : autoRates;
}

CheckedBitRateSettings CheckBitRate(const SerialTargetBlock& block, int32_t rate) {
    SerialTargetBlock tried = block;
    tried.newBitRate = rate;
    return CheckBitRateSettings(tried);
}

std::optional<FrameValueProblem> FirstUnfitBitRate(const SerialTargetBlock& block,
                                                   const std::vector<int32_t>& rates) {
    for (const int32_t rate : rates)
        if (CheckedBitRateSettings checked = CheckBitRate(block, rate); checked.problem)
            return checked.problem;
    return std::nullopt;
}
