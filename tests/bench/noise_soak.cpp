// Noise soak: seeded updates against the simulated R/W (unpaced wire) over a damaged line, per line model
// and byte-damage rate. Prints per row: runs, OK, OK after retries, NG, "OK with wrong flash" (an OK whose
// flash below the CRC end differs from the image), NG with the flash still good, the mean retries, the mean
// time of an OK run and its cost beside a clean run, and the longest run. Fails when "OK with wrong flash"
// is not zero in any row.
//
// Usage: vk6bench_noise_soak [--runs N] [--seed S] [--rates 1e-6,1e-5,1e-4,1e-3]
//                            [--models corrupt,lost,extra,speed,burst | all] [--bitrate auto|BPS]
//                            [--prove-link] [--clean-runs N] [--jobs N] [--why]
//
// A model's rate is the share of bytes it spoils: corrupt (one bit flipped), lost (never arrives), extra
// (followed by a made-up byte), speed (bits flipped at the rate at 115200 bit/s, scaled with the speed),
// burst (runs of 8 damaged bytes, starting at an eighth of the rate). Run i of a row has the seed S + i.
// With --jobs N the runs are shared among N processes of this program. --why names, on stderr, the step
// and the reason of each NG run (model, rate, seed index, failed step, failure token, detail) and the end
// of its debug log; the runs then keep the debug display on (slower, the same bytes on the wire).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/sim_update_rig.h"

namespace {

constexpr qsizetype kWhyLines = 30;  // the end of an NG run's debug log that --why shows

struct Options {
    int runs = 20;
    int cleanRuns = -1;  // -1: as many as --runs, at most 10
    uint64_t seed = 1;
    std::vector<double> rates = {1e-6, 1e-5, 1e-4, 1e-3};
    std::vector<std::string> models = {"corrupt"};
    int32_t bitRate = 115200;  // 0: the automatic choice
    bool proveLink = false;
    bool why = false;
    int jobs = 1;
    int worker = -1;  // this process runs the runs i with i % jobs == worker
};

bool ConfigureModel(const std::string& model, double rate, vk6sim::FaultConfig& f) {
    if (model == "clean") return true;
    if (model == "corrupt")
        f.corruptRate = rate;
    else if (model == "lost")
        f.lostRate = rate;
    else if (model == "extra")
        f.extraRate = rate;
    else if (model == "speed")
        f.speedDamageRate = rate;  // at its reference, 115200 bit/s; twice that speed, twice the damage
    else if (model == "burst")
        f.burstRate = rate / f.burstLength;  // bursts of the simulator's own length: `rate` of the bytes
    else
        return false;
    return true;
}

// The retries an update made, of every cause (the link proof's drops to a slower rate among them).
int Retries(const UpdateOutcome& outcome) {
    return outcome.retries.Total();
}

struct RunResult {
    bool ok = false;
    bool flashGood = false;
    int retries = 0;
    int64_t ms = 0;
};

RunResult RunOnce(const Options& o, const std::string& model, double rate, int index) {
    vk6sim::SimConfig config;
    ConfigureModel(model, rate, config.faults);
    config.seed = o.seed + static_cast<uint64_t>(index);
    SimUpdateRig rig(config);
    rig.settings.main.debugDisplay = o.why;
    rig.controller->Log().SetDebugDisplay(o.why);
    rig.settings.main.autoBitRate = o.bitRate == 0;
    rig.settings.main.proveFixedBitRate = o.proveLink;
    if (o.bitRate != 0) {
        rig.settings.block.newBitRate = o.bitRate;
        SerialTargetBlock block = rig.controller->Block();
        block.newBitRate = o.bitRate;
        rig.controller->CopyBlock(block);
    }
    QElapsedTimer timer;
    timer.start();
    const UpdateOutcome outcome = rig.Update();
    if (o.why && !outcome.ok) {
        const auto failed = std::find_if(outcome.steps.begin(), outcome.steps.end(),
                                         [](const UpdateStepResult& step) { return !step.ok; });
        std::fprintf(stderr, "NG %s %.0e #%d: %s %s: %s\n", model.c_str(), rate, index,
                     failed == outcome.steps.end() ? "-" : failed->name,
                     LinkFailureToken(outcome.failure.kind), qPrintable(outcome.failure.detail.Translated()));
        const QStringList& lines = rig.log.lines;
        for (qsizetype i = std::max<qsizetype>(0, lines.size() - kWhyLines); i < lines.size(); ++i)
            std::fprintf(stderr, "    %s\n", qPrintable(lines[i].left(160)));
    }
    return {outcome.ok, rig.FlashBelowCrcEndEqualsImage(), Retries(outcome), timer.elapsed()};
}

struct Row {
    std::string model;
    double rate = 0;
    int runs = 0, ok = 0, okAfterRetries = 0, ng = 0, okWrongFlash = 0, ngFlashGood = 0, retries = 0;
    int64_t okMs = 0, longestMs = 0;

    void Add(const RunResult& r) {
        ++runs;
        retries += r.retries;
        longestMs = std::max(longestMs, r.ms);
        if (r.ok) {
            ++ok;
            okMs += r.ms;
            if (r.retries > 0) ++okAfterRetries;
            if (!r.flashGood) ++okWrongFlash;
        } else {
            ++ng;
            if (r.flashGood) ++ngFlashGood;
        }
    }
    double MeanOkMs() const { return ok > 0 ? static_cast<double>(okMs) / ok : 0; }
};

// The rows in the order they are printed: the clean one first, then each model's rates.
std::vector<Row> Rows(const Options& o) {
    std::vector<Row> rows;
    if (o.cleanRuns != 0) rows.push_back({"clean", 0});
    for (const std::string& model : o.models)
        for (const double rate : o.rates) rows.push_back({model, rate});
    return rows;
}

int RunsOf(const Options& o, const Row& row) {
    return row.model == "clean" ? (o.cleanRuns < 0 ? std::min(o.runs, 10) : o.cleanRuns) : o.runs;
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

std::vector<std::string> ParseWords(const std::string& text) {
    std::vector<std::string> words;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t comma = text.find(',', from);
        std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (!item.empty()) words.push_back(item);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return words;
}

// A worker prints one line per run: model, rate, index, ok, flash good, retries, milliseconds.
void Work(const Options& o) {
    for (const Row& row : Rows(o))
        for (int i = 0; i < RunsOf(o, row); ++i) {
            if (i % o.jobs != o.worker) continue;
            const RunResult r = RunOnce(o, row.model, row.rate, i);
            std::printf("run %s %.17g %d %d %d %d %lld\n", row.model.c_str(), row.rate, i, r.ok ? 1 : 0,
                        r.flashGood ? 1 : 0, r.retries, static_cast<long long>(r.ms));
            std::fflush(stdout);
        }
}

Row* RowFor(std::vector<Row>& rows, const std::string& model, double rate) {
    for (Row& row : rows)
        if (row.model == model && row.rate == rate) return &row;
    return nullptr;
}

bool Gather(const QStringList& arguments, const Options& o, std::vector<Row>& rows) {
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int k = 0; k < o.jobs; ++k) {
        auto worker = std::make_unique<QProcess>();
        worker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        worker->start(QCoreApplication::applicationFilePath(),
                      arguments + QStringList{QStringLiteral("--worker"), QString::number(k)});
        workers.push_back(std::move(worker));
    }
    bool whole = true;
    for (auto& worker : workers) {
        worker->waitForFinished(-1);
        if (worker->exitStatus() != QProcess::NormalExit || worker->exitCode() != 0) whole = false;
        for (const QByteArray& line : worker->readAllStandardOutput().split('\n')) {
            char model[32] = {};
            double rate = 0;
            int index = 0, ok = 0, good = 0, retries = 0;
            long long ms = 0;
            if (std::sscanf(line.constData(), "run %31s %lg %d %d %d %d %lld", model, &rate, &index, &ok,
                            &good, &retries, &ms) != 7)
                continue;
            if (Row* row = RowFor(rows, model, rate)) row->Add({ok != 0, good != 0, retries, ms});
        }
    }
    return whole;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options o;
    QStringList forwarded;  // what the workers are told, all but --jobs' own work
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--prove-link" || option == "--why") {
            (option == "--why" ? o.why : o.proveLink) = true;
            forwarded << QString::fromLocal8Bit(argv[i]);
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s: missing value\n", argv[i]);
            return 2;
        }
        const std::string value = argv[++i];
        if (option != "--worker")
            forwarded << QString::fromLocal8Bit(argv[i - 1]) << QString::fromLocal8Bit(argv[i]);
        if (option == "--runs")
            o.runs = std::atoi(value.c_str());
        else if (option == "--clean-runs")
            o.cleanRuns = std::atoi(value.c_str());
        else if (option == "--seed")
            o.seed = std::strtoull(value.c_str(), nullptr, 10);
        else if (option == "--rates")
            o.rates = ParseRates(value);
        else if (option == "--models")
            o.models = value == "all" ? std::vector<std::string>{"corrupt", "lost", "extra", "speed", "burst"}
                                      : ParseWords(value);
        else if (option == "--bitrate")
            o.bitRate = value == "auto" ? 0 : std::atoi(value.c_str());
        else if (option == "--jobs")
            o.jobs = std::max(1, std::atoi(value.c_str()));
        else if (option == "--worker")
            o.worker = std::atoi(value.c_str());
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i - 1]);
            return 2;
        }
    }
    vk6sim::FaultConfig probe;
    for (const std::string& model : o.models)
        if (!ConfigureModel(model, 0, probe)) {
            std::fprintf(stderr, "unknown line model %s (corrupt, lost, extra, speed, burst)\n",
                         model.c_str());
            return 2;
        }
    if (o.runs < 1 || o.rates.empty() || o.models.empty() || (o.bitRate < 0)) {
        std::fprintf(stderr, "nothing to run\n");
        return 2;
    }
    if (o.worker >= 0) {
        Work(o);
        return 0;
    }

    QElapsedTimer wall;
    wall.start();
    std::vector<Row> rows = Rows(o);
    bool whole = true;
    if (o.jobs == 1) {
        for (Row& row : rows)
            for (int i = 0; i < RunsOf(o, row); ++i) row.Add(RunOnce(o, row.model, row.rate, i));
    } else {
        whole = Gather(forwarded, o, rows);
    }

    std::printf("bit rate %s%s, seeds %llu.., %d job(s); retries: mean per run, every cause\n",
                o.bitRate == 0 ? "auto" : std::to_string(o.bitRate).c_str(),
                o.proveLink || o.bitRate == 0 ? ", link proof" : "", static_cast<unsigned long long>(o.seed),
                o.jobs);
    std::printf("%-8s %-8s %5s %5s %9s %5s %10s %8s %8s %9s %9s %10s\n", "model", "rate", "runs", "OK",
                "OK+retry", "NG", "OK wrong", "NG good", "retries", "OK ms", "vs clean", "longest ms");
    const double cleanMs = !rows.empty() && rows.front().model == "clean" ? rows.front().MeanOkMs() : 0;
    int wrong = 0;
    for (const Row& row : rows) {
        char cost[16] = "-";
        if (cleanMs > 0 && row.ok > 0 && row.model != "clean")
            std::snprintf(cost, sizeof cost, "%+.1f%%", 100.0 * (row.MeanOkMs() / cleanMs - 1.0));
        char rate[16] = "0";
        if (row.rate > 0) std::snprintf(rate, sizeof rate, "%.0e", row.rate);
        std::printf("%-8s %-8s %5d %5d %9d %5d %10d %8d %8.3f %9.0f %9s %10lld\n", row.model.c_str(), rate,
                    row.runs, row.ok, row.okAfterRetries, row.ng, row.okWrongFlash, row.ngFlashGood,
                    row.runs > 0 ? static_cast<double>(row.retries) / row.runs : 0.0, row.MeanOkMs(), cost,
                    static_cast<long long>(row.longestMs));
        wrong += row.okWrongFlash;
    }
    std::printf("wall %.1f s\n", static_cast<double>(wall.elapsed()) / 1000.0);
    if (!whole) {
        std::fprintf(stderr, "a worker did not finish\n");
        return 1;
    }
    return wrong == 0 ? 0 : 1;
}
