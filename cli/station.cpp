#include "cli/station.h"

#include <QEventLoop>
#include <memory>
#include <vector>

#include "cli/json_report.h"
#include "cli/output_paths.h"
#include "cli/prepared_image.h"
#include "cli/session.h"
#include "cli/station_port.h"
#include "cli/station_report.h"
#include "cli/stop_signals.h"
#include "cli/update_job.h"
#include "services/worker_thread.h"
#include "writer/image/image_checks.h"

namespace {

// The output paths and the image every module gets, read and judged once before any port is probed: a
// refusal would only repeat itself on each module put in, and a file changed during the shift must not
// reach the next modules.
int RefuseBeforeAnyProbe(const CliOptions& options, const KeySettings& keys, Console& console,
                         std::optional<PreparedImage>* image) {
    if (const PathProblem problem = OutputPathProblem(options)) {
        QJsonObject json = CommandJson(QStringLiteral("station"), false, 2);
        json[QStringLiteral("record")] = QStringLiteral("summary");
        return RefuseFile(console, options.json, json, problem.path, problem.reason);
    }
    if (!options.imageFile.isEmpty()) {
        if (const QString problem = ImageFileProblem(options.imageFile); !problem.isEmpty())
            return RefuseFile(console, options.json, CommandJson(QStringLiteral("station"), false, 2),
                              options.imageFile, problem);
    }
    *image = PrepareImage(options, keys, console);
    const ImageVerdict& verdict = (*image)->verdict;
    if (verdict.kind == ImageVerdict::Kind::Usable) return 0;
    const bool unreadable = verdict.kind == ImageVerdict::Kind::Unreadable;
    // An unreadable image ends with 2 and its text under "error"; one that was read but refused
    // ends with 1 and also gives the reason's token.
    QJsonObject json = CommandJson(QStringLiteral("station"), false, unreadable ? 2 : 1);
    json[QStringLiteral("record")] = QStringLiteral("summary");
    if (unreadable) {
        json[QStringLiteral("error")] = verdict.detail;
    } else {
        json[QStringLiteral("failure_reason")] = verdict.token;
        json[QStringLiteral("failure_detail")] = verdict.detail;
    }
    console.Error(verdict.detail + QStringLiteral("; no port was probed"));
    return Report(console, options.json, json);
}

}  // namespace

int RunStationCommand(const CliOptions& options, const KeySettings& keys, Console& console,
                      const PortPlan& plan) {
    std::optional<PreparedImage> prepared;
    if (const int refused = RefuseBeforeAnyProbe(options, keys, console, &prepared); refused != 0)
        return refused;
    const PreparedImage& image = *prepared;

    const QList<PlannedPort>& ports = plan.Ports();
    std::vector<StationCount> counts(static_cast<size_t>(ports.size()));
    std::vector<std::unique_ptr<WorkerThread>> threads;
    for (qsizetype i = 0; i < ports.size(); ++i) {
        StationCount* count = &counts[static_cast<size_t>(i)];
        const PlannedPort port = ports[i];
        count->port = port.given;
        threads.push_back(std::make_unique<WorkerThread>([&options, &keys, &console, &image, count, port] {
            *count = RunStationPort(options, keys, console, port, image);
        }));
    }
    QEventLoop loop;
    size_t finished = 0;
    for (auto& thread : threads)
        QObject::connect(thread->Thread(), &QThread::finished, &loop, [&] {
            if (++finished == threads.size()) loop.quit();
        });
    for (auto& thread : threads) thread->Start();
    loop.exec();
    for (auto& thread : threads) thread->Join();

    for (const QString& line : StationCountTable(counts)) console.Result(line);
    return Report(console, options.json, StationSummaryJson(counts, StopSignal()));
}
