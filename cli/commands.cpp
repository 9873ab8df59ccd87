#include "cli/commands.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTimer>
#include <functional>

#include "cli/boot_program_hint.h"
#include "cli/command_table.h"
#include "cli/json_report.h"
#include "cli/output_paths.h"
#include "cli/session.h"
#include "cli/stop_signals.h"
#include "cli/update_job.h"
#include "services/json_values.h"
#include "writer/boot/boot_menu.h"
#include "writer/hex_dump.h"
#include "writer/image/image_checks.h"
#include "writer/image/regular_file.h"
#include "writer/port/port_access_hint.h"
#include "writer/port/port_names.h"
#include "writer/port/system_ports.h"
#include "writer/reader/eeprom_procedures.h"
#include "writer/reader/reader_scan.h"
#include "writer/update/update_run.h"

namespace {

// The progress line of a command on the main thread: redrawn while the controller's waits run events.
class BarDriver {
  public:
    BarDriver(Console& console, ProgressSlot& slot) : console_(console) {
        if (!console.BarEnabled()) return;
        QObject::connect(&timer_, &QTimer::timeout, [&console, &slot] {
            console.SetBar(RenderProgressLines({slot.Snapshot()}, false, TerminalColumns(stderr) - 1));
        });
        timer_.start(100);
    }
    ~BarDriver() {
        timer_.stop();
        console_.SetBar({});
    }
    BarDriver(const BarDriver&) = delete;
    BarDriver& operator=(const BarDriver&) = delete;

  private:
    Console& console_;
    QTimer timer_;
};

// The start of a command on the ports the command line gave: a session listing them, each named as given.
struct PlannedSession {
    PlannedSession(const CliOptions& options, const KeySettings& keys, Console& console, const PortPlan& plan)
        : session(options, keys, console, slot, plan.Texts(), QString()) {
        session.ShowPortsAs(plan.Ports());
    }
    ProgressSlot slot;
    Session session;
};

// What a command does on the R/W at its one --port: whether it succeeded, and its own JSON fields.
using PortWork = std::function<bool(Session& session, int port, QJsonObject* fields)>;

// Why a command on the port was NG: a stop, the failure the controller noted, or the command itself when
// nothing more specific was seen.
FailureReason WorkFailureReason(const TFlashWrRXCont& c, const CliOptions& options) {
    if (c.Stopping())
        return {QStringLiteral("interrupted"),
                DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1 により安全な位置で止めました"))
                    .Arg(StopSignalName(StopSignal()))};
    if (const LinkFailure& failure = c.LastFailure())
        return {QString::fromLatin1(LinkFailureToken(failure.kind)), failure.detail};
    const QString what = options.command == Command::Eeprom
                             ? options.commandName + QLatin1Char(' ') + options.eepromAction
                             : options.commandName;
    return {
        QString::fromLatin1(LinkFailureToken(LinkFailureKind::StepFailed)),
        DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1 が NG を返し、それ以上は分かりません")).Arg(what)};
}

// A command on the R/W at the one --port: the session on that port, the work, then the port closed and
// the report, which names the port as given. An NG says why, as the update's does: the log's last line
// and failure_reason / failure_detail.
int RunOnThePort(const CliOptions& options, const KeySettings& keys, Console& console, const PortPlan& plan,
                 const PortWork& work) {
    PlannedSession planned(options, keys, console, plan);
    Session& session = planned.session;
    TFlashWrRXCont& c = session.Controller();
    const int port = *ScanPortNumber(plan.Ports().front().text);
    session.UsePort(port);
    c.ClearFailure();
    QJsonObject fields;
    const bool ok = work(session, port, &fields);
    const FailureReason why = ok ? FailureReason{} : WorkFailureReason(c, options);
    c.ClosePort();
    if (!ok) {
        session.MainLog(QStringLiteral("Failure: %1: %2").arg(why.token, why.detail.English()), false);
        session.MainLog(FailureReasonLine({LinkFailureKind::StepFailed, why.detail}), true);
    }
    QJsonObject json = CommandJson(CommandName(*options.command), ok, ok ? 0 : 1);
    json[QStringLiteral("port")] = plan.Shown(ComPortName(port));
    for (auto it = fields.begin(); it != fields.end(); ++it) json.insert(it.key(), it.value());
    json[QStringLiteral("failure_reason")] = TextOrNull(why.token);
    json[QStringLiteral("failure_detail")] = TextOrNull(why.detail.English());
    return Report(console, options.json, json);
}

// A backup file as `eeprom restore` wrote it, read and checked before the port is opened.
std::optional<eeprom::BackupBlocks> ReadBackupFile(const QString& path, QString* error) {
    const std::optional<QByteArray> bytes = ReadRegularFile(path, eeprom::kMaxBackupFileBytes, error);
    if (!bytes) return std::nullopt;
    return eeprom::ParseBackupText(
        QString::fromUtf8(*bytes).replace(QLatin1String("\r\n"), QLatin1String("\n")), error);
}

}  // namespace

int RunPortsCommand(const CliOptions& options, const KeySettings& keys, Console& console,
                    const PortPlan& plan) {
    QList<QPair<QString, QString>> rows;
    if (!plan.Ports().isEmpty()) {
        // A device path is shown as given, never under the COM number it gets for the run.
        for (const PlannedPort& port : plan.Ports())
            rows.append({IsDevicePath(port.given) ? port.given : port.text, port.device});
    } else {
        ProgressSlot slot;
        Session session(options, keys, console, slot, {}, QString());
        QStringList texts;
        session.Controller().ListComPorts(&texts);
        SortNaturally(&texts);
        for (const QString& text : texts) {
            const auto number = ComPortNumber(text);
            rows.append({text, number ? ComPortDevice(*number) : QString()});
        }
    }
    QJsonArray ports;
    for (const auto& [text, device] : rows) {
        // A port the user may not open says so and names the group to join, or, when no group would let
        // them in, gives the device's mode and owner for the administrator.
        const PortAccess access = CheckPortAccess(device);
        QString line = text + QStringLiteral("  ") + (device.isEmpty() ? QStringLiteral("-") : device);
        if (!access.allowed) {
            if (!access.group.isEmpty())
                line += QStringLiteral("  (no access: join the group %1)").arg(access.group);
            else if (!access.permissions.isEmpty())
                line += QStringLiteral("  (no access: %1; ask the administrator)").arg(access.permissions);
            else
                line += QStringLiteral("  (no access)");
        }
        console.Result(line);
        QJsonObject port;
        port[QStringLiteral("port")] = text;
        port[QStringLiteral("device")] = device;
        port[QStringLiteral("access")] = access.allowed;
        if (!access.allowed) {
            port[QStringLiteral("group")] = access.group;
            port[QStringLiteral("permissions")] = access.permissions;
        }
        ports.append(port);
    }
    QJsonObject json = CommandJson(QStringLiteral("ports"), true, 0);
    json[QStringLiteral("ports")] = ports;
    return Report(console, options.json, json);
}

int RunScanCommand(const CliOptions& options, const KeySettings& keys, Console& console,
                   const PortPlan& plan) {
    PlannedSession planned(options, keys, console, plan);
    Session& session = planned.session;
    BarDriver bar(console, planned.slot);
    // One port: the single-port scan; none or several: every listed port.
    const QString port = plan.Ports().size() == 1 ? plan.Ports().front().text : QString();
    const ConnectOutcome outcome = ConnectReader(session, port, false);
    TFlashWrRXCont& c = session.Controller();
    if (!outcome.ready && !session.Host().Messages().contains(c.ErrorText())) console.Error(c.ErrorText());
    // Why, before the boot-program probe below meets failures of its own.
    const FailureReason why = outcome.ready ? FailureReason{} : NotReadyReason(c, outcome.found != 0);
    if (!outcome.ready) session.MainLog(FailureReasonLine({LinkFailureKind::StepFailed, why.detail}), true);
    QStringList bootProgramPorts;
    if (!outcome.found && !c.Stopping()) {
        // No reader firmware answered: a module whose update was cut short waits in its boot program.
        std::vector<ScannedPort> scanned;
        for (const QString& text : ListedPorts(session)) scanned.push_back({text, plan.Shown(text)});
        for (const BootProgramPort& found : FindBootProgramPorts(session, scanned)) {
            bootProgramPorts.append(found.shown);
            for (const QString& line : BootProgramHint(found, options.arguments)) console.Error(line);
        }
    }
    const int exitCode = outcome.ready ? 0 : 1;
    QJsonObject json = CommandJson(QStringLiteral("scan"), outcome.ready, exitCode);
    const WriterSettings& s = session.Settings();
    json[QStringLiteral("found")] = outcome.found != 0;
    json[QStringLiteral("port")] =
        outcome.found ? QJsonValue(plan.Shown(ComPortName(s.block.portNumber))) : QJsonValue();
    json[QStringLiteral("speed")] = outcome.found ? QJsonValue(s.block.speed) : QJsonValue();
    json[QStringLiteral("rom_version")] = outcome.found ? QJsonValue(outcome.romVersion) : QJsonValue();
    json[QStringLiteral("module")] =
        outcome.found ? QJsonValue(ReplyText(c.ModelNameText()).trimmed()) : QJsonValue();
    if (!outcome.ready) {
        json[QStringLiteral("error")] = c.ErrorText();
        json[QStringLiteral("failure_reason")] = why.token;
        json[QStringLiteral("failure_detail")] = session.Shown(why.detail.English());
    }
    json[QStringLiteral("boot_program_ports")] = QJsonArray::fromStringList(bootProgramPorts);
    return Report(console, options.json, json);
}

int RunImageCommand(const CliOptions& options, const KeySettings& keys, Console& console, const PortPlan&) {
    const auto unreadable = [&](const QString& reason) {
        QJsonObject json = CommandJson(QStringLiteral("image"), false, 2);
        json[QStringLiteral("file")] = options.file;
        return RefuseFile(console, options.json, json, options.file, reason);
    };
    // What the file is decides before anything reads it: a FIFO would hang, /dev/zero fill the memory.
    if (const QString problem = ImageFileProblem(options.file); !problem.isEmpty())
        return unreadable(problem);
    ProgressSlot slot;
    Session session(options, keys, console, slot, {}, QString());
    const FileImportResult imported = session.ImportFile(options.file);
    if (imported.kind == FileImportResult::Kind::Unreadable) return unreadable(imported.reason);
    TFlashWrRXCont& c = session.Controller();
    const QString crc = HexDigits(c.ImageCrc(), 4);
    // The check an update would make: a file it would refuse is no good image.
    QString reason = imported.reason;
    if (imported.kind == FileImportResult::Kind::Imported) {
        console.Result(QStringLiteral("%1: %2 bytes from the file, the rest %3, CRC %4")
                           .arg(options.file)
                           .arg(c.Image().ImportedBytes())
                           .arg(ImageBaseName(c.Image().LastImportBase()), crc));
        if (c.Image().FileWithoutData())
            reason = NoFileDataReason(c.Map(), c.Image().LastImportBase());
        else if (const ImageRefusal refusal = c.UpdateRefusal(); refusal != ImageRefusal::None)
            reason = RefusalReason(refusal, c.Image().Layout(), c.Map());
    }
    const int exitCode = reason.isEmpty() ? 0 : 1;
    if (exitCode) console.Error(options.file + QStringLiteral(": ") + reason);
    QJsonObject json = CommandJson(QStringLiteral("image"), exitCode == 0, exitCode);
    json[QStringLiteral("file")] = options.file;
    json[QStringLiteral("bytes")] = static_cast<qint64>(c.Image().ImportedBytes());
    json[QStringLiteral("image_bytes_from_file")] = static_cast<qint64>(c.Image().ImportedBytes());
    json[QStringLiteral("image_base")] = ImageBaseName(c.Image().LastImportBase());
    json[QStringLiteral("image_crc")] = crc;
    if (exitCode) json[QStringLiteral("error")] = options.file + QStringLiteral(": ") + reason;
    return Report(console, options.json, json);
}

int RunRomVersionCommand(const CliOptions& options, const KeySettings& keys, Console& console,
                         const PortPlan& plan) {
    return RunOnThePort(options, keys, console, plan, [&](Session& session, int port, QJsonObject* fields) {
        TFlashWrRXCont& c = session.Controller();
        const bool ok = session.OpenAt(port, options.speed) && c.GetRomVersion(false);
        const QString version = ok ? ReplyText(c.RomVersionText()) : QString();
        if (ok) {
            session.MainLog(QStringLiteral("ROM Verision : ") + version, true);
            if (options.quiet) console.Result(version);
        }
        (*fields)[QStringLiteral("speed")] = options.speed;
        (*fields)[QStringLiteral("rom_version")] = ok ? QJsonValue(version) : QJsonValue();
        return ok;
    });
}

int RunBootCommand(const CliOptions& options, const KeySettings& keys, Console& console,
                   const PortPlan& plan) {
    return RunOnThePort(options, keys, console, plan, [&](Session& session, int port, QJsonObject* fields) {
        TFlashWrRXCont& c = session.Controller();
        QJsonArray items;
        bool ok = true;
        if (options.enterBoot) {
            // The settings menu's program-mode command, then the reset wait before the boot program answers.
            ok = session.OpenAt(port, options.speed) && c.SetProgramMode();
            session.MainLog(
                QStringLiteral("SetProgMode : ") + (ok ? QStringLiteral(" : OK") : QStringLiteral(" : NG")),
                true);
            QJsonObject item;
            item[QStringLiteral("item")] = QStringLiteral("enter-boot");
            item[QStringLiteral("result")] = ResultText(ok);
            items.append(item);
            if (ok) c.ClockSource().SleepMs(static_cast<uint32_t>(session.Settings().main.resetWaitMs));
        }
        // The command menu works on the port as the connection commands leave it: open at 19200 bit/s.
        if (ok) ok = session.OpenAt(port, 19200);
        for (const QString& name : options.bootItems) {
            QJsonObject item;
            item[QStringLiteral("item")] = name;
            if (ok && c.Stopping()) ok = false;  // a stop asked for ends the list between items
            if (!ok) {
                item[QStringLiteral("result")] = QStringLiteral("skipped");
            } else {
                // A failed item leaves the boot program in a state the next ones would only fail in.
                ok = RunBootMenuItem(c, *BootMenuItemByCliName(name), session.LogFn()) != 0;
                item[QStringLiteral("result")] = ResultText(ok);
            }
            items.append(item);
        }
        (*fields)[QStringLiteral("items")] = items;
        return ok;
    });
}

int RunEepromCommand(const CliOptions& options, const KeySettings& keys, Console& console,
                     const PortPlan& plan) {
    const QString& action = options.eepromAction;
    // The restore's backup folder, before the port opens: without its file the EEPROM is not touched.
    if (const PathProblem problem = OutputPathProblem(options)) {
        QJsonObject json = CommandJson(QStringLiteral("eeprom"), false, 2);
        json[QStringLiteral("action")] = action;
        return RefuseFile(console, options.json, json, problem.path, problem.reason);
    }
    std::optional<eeprom::BackupBlocks> backup;
    if (action == QLatin1String("restore-from")) {
        QString error;
        backup = ReadBackupFile(options.file, &error);
        if (!backup) {
            QJsonObject json = CommandJson(QStringLiteral("eeprom"), false, 2);
            json[QStringLiteral("action")] = action;
            return RefuseFile(console, options.json, json, options.file, error);
        }
    }
    return RunOnThePort(options, keys, console, plan, [&](Session& session, int port, QJsonObject* fields) {
        (*fields)[QStringLiteral("action")] = action;
        (*fields)[QStringLiteral("speed")] = options.speed;
        if (!session.OpenAt(port, options.speed)) return false;
        TFlashWrRXCont& c = session.Controller();
        const MainLogFn log = session.LogFn();
        if (action == QLatin1String("power")) return RunGetPowerCommand(c, log) != 0;
        if (action == QLatin1String("init")) return RunEepromInitCommand(c, log) != 0;
        if (action == QLatin1String("factory-read")) return RunFactoryDataReadCommand(c, log) != 0;
        if (action == QLatin1String("restore-from")) return RunRestoreFromBackupCommand(c, log, *backup) != 0;
        return RunRestoreEepromCommand(
                   c, log,
                   options.backupDir.isEmpty() ? eeprom::DefaultBackupDirectory() : options.backupDir) != 0;
    });
}
