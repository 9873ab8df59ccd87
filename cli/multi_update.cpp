#include "cli/multi_update.h"

#include <QEventLoop>
#include <QTimer>
#include <memory>

#include "cli/json_report.h"
#include "cli/output_paths.h"
#include "cli/prepared_image.h"
#include "cli/progress_bar.h"
#include "cli/stop_signals.h"
#include "cli/text_table.h"
#include "services/audit_log.h"
#include "services/user_name.h"
#include "services/worker_thread.h"
#include "writer/image/image_checks.h"

namespace {

// Ten redraws a second.
constexpr int kBarRedrawMs = 100;

}  // namespace

std::vector<UpdateJobResult> RunUpdateJobs(const CliOptions& options, const KeySettings& keys,
                                           Console& console, const PortPlan& plan,
                                           const PreparedImage& image) {
    std::vector<std::optional<PlannedPort>> ports;
    for (const PlannedPort& port : plan.Ports()) ports.emplace_back(port);
    if (ports.empty()) ports.emplace_back(std::nullopt);
    const bool several = ports.size() > 1;

    std::vector<UpdateJobResult> results(ports.size());
    std::vector<std::unique_ptr<ProgressSlot>> progressSlots;
    std::vector<std::unique_ptr<WorkerThread>> threads;
    for (size_t i = 0; i < ports.size(); ++i) {
        const QString shown = ports[i] ? ports[i]->given : QString();
        progressSlots.push_back(std::make_unique<ProgressSlot>(shown));
        const QString prefix = several ? shown + QStringLiteral(": ") : QString();
        ProgressSlot* slot = progressSlots.back().get();
        UpdateJobResult* result = &results[i];
        const std::optional<PlannedPort> port = ports[i];
        // The controller and its QSerialPort are made inside the thread; the controller's waits run that
        // thread's events, so each module's bytes arrive on its own thread.
        threads.push_back(
            std::make_unique<WorkerThread>([&options, &keys, &console, &image, slot, result, port, prefix] {
                *result = RunUpdateJob(options, keys, console, *slot, port, prefix, image);
                // Now, not when every job has ended: a second signal ends the tool at once.
                WriteAuditLines(options, {result, 1}, console);
            }));
    }

    QEventLoop loop;
    size_t finished = 0;
    for (auto& thread : threads)
        QObject::connect(thread->Thread(), &QThread::finished, &loop, [&] {
            if (++finished == threads.size()) loop.quit();
        });
    QTimer redraw;
    QObject::connect(&redraw, &QTimer::timeout, &loop, [&] {
        std::vector<ProgressSnapshot> snapshots;
        for (const auto& slot : progressSlots) snapshots.push_back(slot->Snapshot());
        console.SetBar(RenderProgressLines(snapshots, several, TerminalColumns(stderr) - 1));
    });
    if (console.BarEnabled()) redraw.start(kBarRedrawMs);
    for (auto& thread : threads) thread->Start();
    loop.exec();
    redraw.stop();
    for (auto& thread : threads) thread->Join();
    console.SetBar({});
    return results;
}

// One row per result under the heading. A failed step is followed by its stage in brackets when
// there is one, the version falls back from the one after to the one before and then to "-", and
// 12345 ms shows as "12.3 s".
QStringList ResultTable(const std::vector<UpdateJobResult>& results) {
    const QStringList head = {QStringLiteral("PORT"), QStringLiteral("RESULT"), QStringLiteral("STAGE"),
                              QStringLiteral("VERSION"), QStringLiteral("TIME")};
    std::vector<QStringList> rows = {head};
    for (const auto& r : results) {
        QString stage = r.ok ? QStringLiteral("-") : r.failedStep;
        if (r.failureStage) stage += QStringLiteral(" (%1)").arg(*r.failureStage);
        const QString version = !r.romVersionAfter.isEmpty()    ? r.romVersionAfter
                                : !r.romVersionBefore.isEmpty() ? r.romVersionBefore
                                                                : QStringLiteral("-");
        rows.push_back({r.port.isEmpty() ? QStringLiteral("-") : r.port, ResultText(r.ok), stage, version,
                        QStringLiteral("%1 s").arg(static_cast<double>(r.elapsedMs) / 1000.0, 0, 'f', 1)});
    }
    return AlignedColumns(rows);
}

// The highest code wins: 0, 1 and 130 give 130. No results give 0.
int UpdateExitCode(const std::vector<UpdateJobResult>& results) {
    int code = 0;
    for (const auto& r : results) code = std::max(code, r.exitCode);  // a stop's 128 + n is the highest
    return code;
}

void WriteAuditLines(const CliOptions& options, std::span<UpdateJobResult> results, Console& console) {
    if (options.logFile.isEmpty()) return;
    for (UpdateJobResult& r : results) {
        // A run refused before any port opened touched no module: there is nothing to record.
        if (r.port.isEmpty() && r.device.isEmpty()) continue;
        QString error;
        bool written = false;
        {
            // A second signal waits for the line: it is due, and half of it would spoil the file.
            const AbortHold hold;
            written = AppendAuditLine(options.logFile, AuditLine(r.audit), &error);
        }
        if (!written) {
            r.auditError = error;
            r.exitCode = std::max(r.exitCode, 1);
            console.Error(QStringLiteral("vk6update-cli: the audit line for %1 was not written to %2: %3")
                              .arg(r.port, options.logFile, error));
        }
    }
}

// Both refusals come before the image is prepared and end with status 2, so no port has been
// opened by then.
int RunUpdateCommand(const CliOptions& options, const KeySettings& keys, Console& console,
                     const PortPlan& plan) {
    if (!options.imageFile.isEmpty()) {
        // Before any module's job starts: a FIFO, a device or a huge file is refused by what it is.
        if (const QString problem = ImageFileProblem(options.imageFile); !problem.isEmpty())
            return RefuseFile(console, options.json, CommandJson(QStringLiteral("update"), false, 2),
                              options.imageFile, problem);
    }
    if (const PathProblem problem = OutputPathProblem(options))
        return RefuseFile(console, options.json, CommandJson(QStringLiteral("update"), false, 2),
                          problem.path, problem.reason);
    // Read and judged once: every module gets the same bytes, whatever happens to the file meanwhile.
    const PreparedImage image = PrepareImage(options, keys, console);
    const std::vector<UpdateJobResult> results = RunUpdateJobs(options, keys, console, plan, image);
    const int exitCode = UpdateExitCode(results);
    // The same test as in RunUpdateJobs, applied to the plan. It decides both whether a table is
    // printed and which shape the JSON takes, so the two agree.
    const bool several = plan.Ports().size() > 1;
    if (several)
        for (const QString& line : ResultTable(results)) console.Result(line);
    return Report(console, options.json, UpdateCommandJson(results, several, exitCode));
}
