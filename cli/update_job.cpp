#include "update_job.h"

#include <QElapsedTimer>

#include "port_names.h"
#include "session.h"
#include "terminal_startup_ui.h"
#include "terminal_update_ui.h"
#include "update_run.h"

ConnectOutcome ConnectReader(Session& session, const QString& portText, bool reWriteMode) {
    TFlashWrRXCont& c = session.Controller();
    TerminalStartupUi ui({portText, reWriteMode, session.Settings().block.speed}, session.Progress());
    ConnectOutcome outcome;
    outcome.found = c.StartupConnect(ui, session.Settings().block.rwSpeedIndex);
    c.ReadinessCheck(outcome.found, ui);
    outcome.ready = c.ReaderReady;
    if (outcome.found) outcome.romVersion = ReplyText(c.RomVersionText);
    return outcome;
}

UpdateJobResult RunUpdateJob(const CliOptions& options, const KeySettings& keys, Console& console,
                             ProgressSlot& progress, const std::optional<PlannedPort>& port,
                             const QString& prefix) {
    QElapsedTimer elapsed;
    elapsed.start();
    UpdateJobResult r;
    const QStringList portList = port ? QStringList{port->text} : QStringList{};
    Session session(options, keys, console, progress, portList, prefix);
    TFlashWrRXCont& c = session.Controller();
    const auto finish = [&] {
        r.exitCode = r.ok ? 0 : (r.error.isEmpty() ? 1 : 2);
        for (const auto& step : r.steps)
            if (!step.ok) {
                r.failedStep = step.name;
                break;
            }
        r.imageCrc = c.ImageCrc();
        r.bytesSent = session.BytesSent();
        r.bytesReceived = session.BytesReceived();
        r.elapsedMs = elapsed.elapsed();
        progress.Finish();
        return r;
    };

    r.imageSource = QStringLiteral("embedded");
    if (!options.imageFile.isEmpty()) {
        r.imageSource = options.imageFile;
        QString readError;
        const int imported = session.ImportFile(options.imageFile, &readError);
        if (imported < 0) {
            r.error = options.imageFile + QStringLiteral(": ") + readError;
            console.Error(prefix + r.error);
            return finish();
        }
        r.steps.push_back({QStringLiteral("image"), imported == 1});
        if (!imported) return finish();
    }

    const ConnectOutcome connected = ConnectReader(session, port ? port->text : QString(), options.rewrite);
    if (!options.rewrite) {
        r.steps.push_back({QStringLiteral("scan"), connected.found != 0});
        if (connected.found) r.steps.push_back({QStringLiteral("module-check"), connected.ready});
    }
    r.romVersionBefore = connected.romVersion;
    // The port the scan found (or the one re-write mode opened) is in the window's settings now.
    const WriterSettings& settings = session.Settings();
    if (connected.found || options.rewrite) {
        r.port = ComPortName(settings.block.portNumber);
        r.speed = settings.block.speed;
    }
    r.device =
        port ? port->device : (r.port.isEmpty() ? QString() : ComPortDevice(settings.block.portNumber));
    if (!c.ReaderReady) {
        // The update command with the R/W not ready: the window shows the kept error text, once.
        if (!session.Host().Messages().contains(c.ErrorText)) c.ShowErrorBox();
        return finish();
    }

    TerminalUpdateUi ui(console, prefix, progress);
    const UpdateOutcome outcome = UpdateRun(c, settings, ui, session.LogFn(), options.backupDir);
    if (!outcome.ran) {
        r.steps.push_back({QStringLiteral("image"), false});
        return finish();
    }
    for (const auto& step : outcome.steps) {
        r.steps.push_back({QString::fromLatin1(step.name), step.ok});
        if (QLatin1String(step.name) == QLatin1String("rom-version") && step.ok)
            r.romVersionAfter = ReplyText(c.RomVersionText);
        if (QLatin1String(step.name) == QLatin1String("write")) {
            const TargetMap& map = c.Map();
            bool ok = false;
            const uint32_t last = session.Host().LastAddressText().toUInt(&ok, 16);
            // A failed page is not written: count up to it; after success every page went.
            const size_t end = step.ok ? size_t{map.crcEnd} + 1 - map.romStart
                                       : (ok && last >= map.romStart ? last - map.romStart : 0);
            r.pagesWritten = session.DataPagesBefore(end);
        }
    }
    r.ok = outcome.ok;
    if (!outcome.ok) r.failureStage = static_cast<int>(outcome.stage);
    return finish();
}
