// Noise soak: seeded updates against the simulated R/W with random bit damage on the wire, at several
// rates. Prints rate, runs, OK, NG and "OK with wrong flash" (an OK whose flash below the CRC end differs
// from the image); the program fails when that last count is not zero.
// Usage: vk6bench_noise_soak [--runs N] [--seed S] [--rates 1e-6,1e-5,1e-4,1e-3]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/sim_update_rig.h"

namespace {

struct Row {
    double rate = 0;
    int runs = 0, ok = 0, ng = 0, okWrongFlash = 0, ngFlashGood = 0;
    qint64 longestMs = 0;
};

Row Soak(double rate, int runs, uint64_t seed) {
    Row row{rate};
    for (int i = 0; i < runs; ++i) {
        vk6sim::SimConfig config;
        config.faults.corruptRate = rate;
        config.seed = seed + static_cast<uint64_t>(i);
        SimUpdateRig rig(config);
        rig.settings.main.debugDisplay = false;
        rig.controller->Log().SetDebugDisplay(false);
        QElapsedTimer timer;
        timer.start();
        const UpdateOutcome outcome = rig.Update();
        row.longestMs = std::max(row.longestMs, timer.elapsed());
        const bool flashGood = rig.FlashBelowCrcEndEqualsImage();
        ++row.runs;
        if (outcome.ok) {
            ++row.ok;
            if (!flashGood) ++row.okWrongFlash;
        } else {
            ++row.ng;
            if (flashGood) ++row.ngFlashGood;
        }
    }
    return row;
}

std::vector<double> ParseRates(const std::string& text) {
    std::vector<double> rates;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t comma = text.find(',', from);
        const std::string item =
            text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (!item.empty()) rates.push_back(std::strtod(item.c_str(), nullptr));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return rates;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 20;
    uint64_t seed = 1;
    std::vector<double> rates = {1e-6, 1e-5, 1e-4, 1e-3};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--runs")
            runs = std::atoi(argv[i + 1]);
        else if (option == "--seed")
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (option == "--rates")
            rates = ParseRates(argv[i + 1]);
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (runs < 1 || rates.empty()) {
        std::fprintf(stderr, "nothing to run\n");
        return 2;
    }
    std::printf("%-8s %5s %5s %5s %20s %14s %12s\n", "rate", "runs", "OK", "NG", "OK with wrong flash",
                "NG flash good", "longest ms");
    int wrong = 0;
    for (const double rate : rates) {
        const Row row = Soak(rate, runs, seed);
        std::printf("%-8.0e %5d %5d %5d %20d %14d %12lld\n", row.rate, row.runs, row.ok, row.ng,
                    row.okWrongFlash, row.ngFlashGood, static_cast<long long>(row.longestMs));
        std::fflush(stdout);
        wrong += row.okWrongFlash;
    }
    return wrong == 0 ? 0 : 1;
}
