#include "cli/update_job.h"

#include <QElapsedTimer>

#include "cli/boot_program_hint.h"
#include "cli/prepared_image.h"
#include "cli/recovery_command.h"
#include "cli/session.h"
#include "cli/stop_signals.h"
#include "cli/terminal_startup_ui.h"
#include "cli/terminal_update_ui.h"
#include "generated/vk6_version.h"
#include "services/audit_log.h"
#include "writer/boot/frame_values.h"
#include "writer/cpu_profiles.h"
#include "writer/port/port_names.h"
#include "writer/reader/reader_scan.h"
#include "writer/target_map.h"
#include "writer/update/audit_record.h"
#include "writer/update/update_run.h"

FailureReason NotReadyReason(const TFlashWrRXCont& c, bool found) {
    const LinkFailure& failure = c.LastFailure();
    if (!found) {
        if (failure.kind == LinkFailureKind::PortOpen || failure.kind == LinkFailureKind::PortLost)
            return {QString::fromLatin1(LinkFailureToken(failure.kind)), failure.detail};
        return {QStringLiteral("not-found"),
                failure
                    ? DetailText(QT_TRANSLATE_NOOP("LinkFailure", "R/Wが応答しませんでした。最後の失敗: %1"))
                          .Arg(failure.detail)
                    : DetailText(QT_TRANSLATE_NOOP("LinkFailure", "R/Wが応答しませんでした"))};
    }
    if (failure) return {QString::fromLatin1(LinkFailureToken(failure.kind)), failure.detail};
    return {QStringLiteral("unsupported-module"),
            DetailText(QT_TRANSLATE_NOOP("LinkFailure", "モジュールは機種名 \"%1\" を返します"))
                .Arg(ReplyText(c.ModelNameText()))};
}

ConnectOutcome ConnectReader(Session& session, const QString& portText, bool reWriteMode) {
    TFlashWrRXCont& c = session.Controller();
    TerminalStartupUi ui({portText, reWriteMode, session.Settings().block.speed}, session.Progress());
    ConnectOutcome outcome;
    outcome.found = c.StartupConnect(ui, session.Settings().block.rwSpeedIndex);
    c.ReadinessCheck(outcome.found, ui);
    outcome.ready = c.ReaderReady();
    if (outcome.found) outcome.romVersion = ReplyText(c.RomVersionText());
    return outcome;
}

QStringList ListedPorts(Session& session) {
    QStringList texts;
    session.Controller().ListComPorts(&texts);
    SortAsListBox(&texts);  // as StartupConnect orders them
    return texts;
}

ImageVerdict JudgeImage(Session& session, const CliOptions& options) {
    TFlashWrRXCont& c = session.Controller();
    ImageVerdict v;
    const auto refused = [&v](const QString& token, const QString& detail) {
        v.kind = ImageVerdict::Kind::Refused;
        v.token = token;
        v.detail = detail;
        return v;
    };
    if (!options.imageFile.isEmpty()) {
        const FileImportResult imported = session.ImportFile(options.imageFile);
        if (imported.kind == FileImportResult::Kind::Unreadable) {
            v.kind = ImageVerdict::Kind::Unreadable;
            v.detail = options.imageFile + QStringLiteral(": ") + imported.reason;
            return v;
        }
        v.importStep = imported.kind == FileImportResult::Kind::Imported;
        if (imported.kind == FileImportResult::Kind::Failed)
            return refused(QStringLiteral("image-import"),
                           options.imageFile + QStringLiteral(": ") + imported.reason);
        // A file without data below the protected top would flash the rest of the image (the built-in
        // firmware under an Intel file) under the file's name.
        if (c.Image().FileWithoutData()) {
            session.MainLog(NoFileDataLogLine(), true);
            return refused(NoFileDataToken(), options.imageFile + QStringLiteral(": ") +
                                                  NoFileDataReason(c.Map(), c.Image().LastImportBase()));
        }
    }
    if (const ImageRefusal refusal = c.UpdateRefusal(); refusal != ImageRefusal::None) {
        session.MainLog(RefusalLogLine(refusal, c.Image().Layout(), c.Map()), true);
        const QString image =
            options.imageFile.isEmpty() ? QStringLiteral("built-in image") : options.imageFile;
        return refused(RefusalToken(refusal),
                       image + QStringLiteral(": ") + RefusalReason(refusal, c.Image().Layout(), c.Map()));
    }
    return v;
}

namespace {

QString StateText(ModuleState state) {
    switch (state) {
        case ModuleState::Unchanged:
            return QStringLiteral("The module was not changed.");
        case ModuleState::BootProgram:
            return QStringLiteral("The module waits in its boot program; its flash was not changed.");
        case ModuleState::FlashIncomplete:
            return QStringLiteral(
                "The module has no working firmware: erasing or writing was stopped before the end.");
        case ModuleState::Updated:
            return QStringLiteral(
                "The new firmware is written, verified and running; the EEPROM restore "
                "did not run, so the EEPROM is as it was.");
    }
    return {};
}

// The stop's report: the state of the module, and the recovery command where one is needed.
void NoteStop(UpdateJobResult& r, ModuleState state, const CliOptions& options, const QString& portGiven) {
    r.stopSignal = StopSignal();
    r.moduleState = QString::fromLatin1(ModuleStateToken(state));
    r.stateText = StateText(state);
    if (state == ModuleState::BootProgram || state == ModuleState::FlashIncomplete)
        r.recovery =
            QStringLiteral("power-cycle the R/W, then run: ") + RecoveryCommand(options.arguments, portGiven);
}

}  // namespace

UpdateJobResult RunUpdateJob(const CliOptions& options, const KeySettings& keys, Console& console,
                             ProgressSlot& progress, const std::optional<PlannedPort>& port,
                             const QString& prefix, const PreparedImage& prepared) {
    QElapsedTimer elapsed;
    elapsed.start();
    UpdateJobResult r;
    const QStringList portList = port ? QStringList{port->text} : QStringList{};
    Session session(options, keys, console, progress, portList, prefix);
    if (port) session.ShowPortsAs({*port});
    TFlashWrRXCont& c = session.Controller();
    UpdateOutcome outcome;  // empty until the update runs
    const auto finish = [&] {
        r.exitCode = r.ok ? 0 : (r.error.isEmpty() ? 1 : 2);
        if (r.stopSignal && r.stopTooLate) {
            // The caller asked for a stop and must learn that it came: the status says so, the result
            // and the report say how the run ended.
            r.exitCode = StopExitCode(r.stopSignal);
            console.Error(
                prefix +
                QStringLiteral("%1 came after the last safe point: the run went to its end "
                               "(%2).")
                    .arg(StopSignalName(r.stopSignal), r.ok ? QStringLiteral("OK") : QStringLiteral("NG")));
        } else if (r.stopSignal) {
            r.exitCode = StopExitCode(r.stopSignal);
            r.failedStep = QStringLiteral("interrupted");  // a step the stop cut short did not fail
            r.failureReason = QStringLiteral("interrupted");
            r.failureDetail =
                QStringLiteral("stopped by %1 at a safe point").arg(StopSignalName(r.stopSignal));
            console.Error(prefix +
                          QStringLiteral("Stopped by %1 at a safe point.").arg(StopSignalName(r.stopSignal)));
            console.Error(prefix + r.stateText);
            if (!r.recovery.isEmpty()) console.Error(prefix + QStringLiteral("To recover: ") + r.recovery);
        }
        for (const auto& step : r.steps)
            if (!step.ok && r.failedStep.isEmpty()) {
                r.failedStep = step.name;
                break;
            }
        r.imageCrc = c.ImageCrc();
        r.imageSha256 = c.ImageSha256();
        r.module = QString::fromLatin1(c.ModelNameText().data()).trimmed();
        const SerialTargetBlock& block = session.Settings().block;
        r.cpu = CpuKindName(block.cpuKind);
        r.romSize = RomSizeLabel(block.romSizeIndex);
        // The rate the boot program settled on; a fixed rate is named even when the run ended before it.
        const int32_t fixedRate = session.Settings().main.autoBitRate ? 0 : block.newBitRate;
        if (r.bitRate == 0) r.bitRate = fixedRate;
        // Whatever the controller said of the port names it as the user did.
        r.failureDetail = session.Shown(r.failureDetail);
        r.error = session.Shown(r.error);
        r.bytesSent = session.BytesSent();
        r.bytesReceived = session.BytesReceived();
        r.elapsedMs = elapsed.elapsed();
        r.retries = c.Retries();
        if (!options.logFile.isEmpty()) {
            // The trail's line says of the failure what the report says.
            AuditRunFacts facts;
            facts.timeUtc = QDateTime::currentDateTimeUtc();
            facts.durationMs = r.elapsedMs;
            facts.toolVersion = QStringLiteral(VK6_VERSION_TEXT);
            facts.port = r.port;
            facts.device = r.device;
            facts.romVersionBefore = r.romVersionBefore;
            facts.imageFile = options.imageFile;
            facts.fixedBitRate = fixedRate;
            facts.failure = AuditFailure{r.failedStep, r.failureReason, r.failureDetail};
            facts.retries = r.retries;
            r.audit = MakeAuditRecord(c, outcome, facts);
        }
        progress.Finish();
        return r;
    };

    // Everything the image can tell is settled before the scan opens a port: a refusal sends no byte.
    const auto refuse = [&](const QString& token, const QString& detail) {
        if (r.steps.empty() || r.steps.back().name != QLatin1String("image"))
            r.steps.push_back({QStringLiteral("image"), false});
        r.steps.back().ok = false;
        r.failureReason = token;
        r.failureDetail = detail + QStringLiteral("; nothing was sent to the module");
        console.Error(prefix + r.failureDetail);
        return finish();
    };
    c.RestoreImage(prepared.image);
    const ImageVerdict& image = prepared.verdict;
    r.imageSource = QStringLiteral("embedded");
    r.imageBase = ImageBaseName(c.Image().Origin());
    if (!options.imageFile.isEmpty()) {
        r.imageSource = options.imageFile;
        r.imageBytesFromFile = c.Image().ImportedBytes();
        r.imageBase = ImageBaseName(c.Image().LastImportBase());
    }
    if (image.importStep) r.steps.push_back({QStringLiteral("image"), *image.importStep});
    if (image.kind == ImageVerdict::Kind::Unreadable) {
        r.error = image.detail;
        console.Error(prefix + r.error);
        return finish();
    }
    if (image.kind == ImageVerdict::Kind::Refused) return refuse(image.token, image.detail);

    const ConnectOutcome connected = ConnectReader(session, port ? port->text : QString(), options.rewrite);
    if (c.Stopping()) {
        // Stopped while looking for the module: nothing that changes it was sent.
        r.steps.push_back({QStringLiteral("interrupted"), false});
        session.MainLog(QStringLiteral("NG: Interrupted"), true);
        NoteStop(r, ModuleState::Unchanged, options, port ? port->given : QString());
        return finish();
    }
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
    if (port) r.port = port->given;  // as the user named it, found or not
    r.device = port ? CurrentDevice(*port)
                    : (r.port.isEmpty() ? QString() : ComPortDevice(settings.block.portNumber));
    if (!c.ReaderReady()) {
        // The update command with the R/W not ready: the window shows the kept error text, once.
        if (!session.Host().Messages().contains(c.ErrorText())) c.ShowErrorBox();
        // Why, before the boot-program probe below meets failures of its own.
        const FailureReason why = NotReadyReason(c, connected.found != 0);
        r.failureReason = why.token;
        r.failureDetail = why.detail.English();
        session.MainLog(FailureReasonLine({LinkFailureKind::StepFailed, why.detail}), true);
        if (!connected.found && !options.rewrite && !c.Stopping()) {
            // No reader firmware answered: a module whose update was cut short waits in its boot program.
            std::vector<ScannedPort> scanned;
            if (port)
                scanned.push_back({port->text, port->given});
            else
                for (const QString& text : ListedPorts(session)) scanned.push_back({text, text});
            for (const BootProgramPort& found : FindBootProgramPorts(session, scanned)) {
                r.bootProgramPorts.append(found.shown);
                for (const QString& line : BootProgramHint(found, options.arguments))
                    console.Error(prefix + line);
            }
            // A stop during the probe: only matching zeros went out, the module is as it was.
            if (c.Stopping()) NoteStop(r, ModuleState::Unchanged, options, r.port);
        }
        return finish();
    }

    TerminalUpdateUi ui(console, prefix, progress, options.arguments, r.port,
                        [&c]() -> std::optional<int32_t> {
                            if (!c.RateNotCarried()) return std::nullopt;
                            return c.FixedRateToUse();
                        });
    outcome = UpdateRun(c, settings, ui, session.LogFn(), options.backupDir);
    if (outcome.settingsRefusal) {
        // The options were checked as they were read; the run's own check stands behind it.
        r.error = FrameValueReason(*outcome.settingsRefusal);
        console.Error(prefix + r.error);
        return finish();
    }
    if (!outcome.ran) {
        // Checked above already; the run's own check stands behind it.
        return refuse(RefusalToken(outcome.refusal),
                      RefusalReason(outcome.refusal, c.Image().Layout(), c.Map()));
    }
    for (const auto& step : outcome.steps) {
        r.steps.push_back({QString::fromLatin1(step.name), step.ok});
        if (QLatin1String(step.name) == QLatin1String("rom-version") && step.ok)
            r.romVersionAfter = ReplyText(c.RomVersionText());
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
    r.skipped = outcome.skipped;
    r.bitRate = outcome.bitRate;
    if (outcome.failure) {
        r.failureReason = QString::fromLatin1(LinkFailureToken(outcome.failure.kind));
        r.failureDetail = outcome.failure.detail.English();
    }
    r.moduleState = QString::fromLatin1(ModuleStateToken(outcome.moduleState));
    if (!outcome.ok) r.failureStage = static_cast<int>(outcome.stage);
    if (outcome.interrupted) {
        NoteStop(r, outcome.moduleState, options, port ? port->given : r.port);
    } else if (StopSignal() != 0) {
        r.stopSignal = StopSignal();
        r.stopTooLate = true;
    }
    return finish();
}
