#include "writer/update_run.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <exception>

#include "writer/bit_rate_choice.h"
#include "writer/eeprom_procedures.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/hex_dump.h"
#include "writer/port_names.h"
#include "writer/timeouts.h"

namespace {

QString PowerCycleLine() {
    return QCoreApplication::translate("UpdateRun", "ソフトを終了し、R/Wの電源を入れ直してください。");
}

// Runs a step unless an earlier one failed; logs "<name>: OK/NG" with the name padded as the log shows it.
struct Steps {
    TFlashWrRXCont& c;
    UpdateRunUi& ui;
    const MainLogFn& log;
    int ok = 1;
    FailureStage stage = FailureStage::None;

    void Stage(const QString& label, const QString& title) {
        ui.SetResultStage(label);
        ui.SetStageTitle(title);
        c.HostUi().SetAddressText(QString());
        c.HostUi().ProcessEvents();
    }
};

}  // namespace

const char* ModuleStateToken(ModuleState state) {
    switch (state) {
        case ModuleState::Unchanged:
            return "unchanged";
        case ModuleState::BootProgram:
            return "boot-program";
        case ModuleState::FlashIncomplete:
            return "flash-incomplete";
        case ModuleState::Updated:
            return "updated";
    }
    return "unchanged";
}

QString FailureReasonLine(const LinkFailure& failure) {
    return QCoreApplication::translate("UpdateRun", "原因: %1").arg(failure.detail.Translated());
}

QString FailureReasonLineOnPort(const LinkFailure& failure, const QString& port) {
    const QString detail = failure.detail.Translated();
    // A detail about the port itself (in use, will not open) names it already.
    const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(port)));
    if (detail.contains(named)) return FailureReasonLine(failure);
    return QCoreApplication::translate("UpdateRun", "原因 (%1): %2").arg(port, detail);
}

QStringList UpdateRunUi::Advice(FailureStage stage, const LinkFailure& failure) const {
    return FailureAdvice(stage, failure);
}

QString UpdateRunUi::ReasonLine(const LinkFailure& failure) const {
    return FailureReasonLine(failure);
}

QString PortInUseLine() {
    return QCoreApplication::translate("UpdateRun",
                                       "ポートは他のプログラム（別に起動したこのソフトを含む）が使用中です。"
                                       "そのプログラムを終了するか、別のポートを選んでください。");
}

QStringList PortInUseAdvice() {
    return {PortInUseLine(), QCoreApplication::translate(
                                 "UpdateRun", "再度ソフトを起動し、もう一度書き込みを行ってください。")};
}

void UpdateRunUi::OutcomeKnown(const UpdateOutcome&) {}

QStringList FailureAdvice(FailureStage stage, const LinkFailure& failure) {
    // Nothing was sent: the connection and the module are not in question, only who has the port.
    if (failure.portInUse) return PortInUseAdvice();
    switch (stage) {
        // From the erase on the flash is incomplete: the module starts in its boot program, where only a
        // re-write finds it. The advice names the check box as the port choice's re-write settings show it.
        case FailureStage::Erase:
        case FailureStage::Write:
        case FailureStage::Verify:
            return {PowerCycleLine(), QCoreApplication::translate(
                                          "UpdateRun",
                                          "再度ソフトを起動し、［再書込み設定...］の「再書き込みを行う」に"
                                          "チェックを入れてもう一度書き込みを行ってください。")};
        case FailureStage::IdCheck:
            return {PowerCycleLine(),
                    QCoreApplication::translate("UpdateRun",
                                                "再度ソフトを起動し、もう一度書き込みを行ってください。")};
        case FailureStage::None:
        case FailureStage::RomVersion:  // the window gives its connection advice here too
            break;
    }
    return {
        QCoreApplication::translate("UpdateRun", "R/Wの接続、設定を確認してください。"), PowerCycleLine(),
        QCoreApplication::translate("UpdateRun", "再度ソフトを起動し、もう一度書き込みを行ってください。")};
}

UpdateOutcome UpdateRun(TFlashWrRXCont& c, const WriterSettings& settings, UpdateRunUi& ui,
                        const MainLogFn& log, const QString& backupDir) {
    UpdateOutcome outcome;
    // Everything the image can tell is checked before the port opens: a refusal sends nothing.
    if (const ImageRefusal refusal = c.UpdateRefusal(); refusal != ImageRefusal::None) {
        log(RefusalLogLine(refusal, c.FirmwareLayout, c.Map()), true);
        outcome.refusal = refusal;
        return outcome;
    }
    // So is every setting that goes into a boot frame: one that does not fit is refused, not cut down.
    const std::vector<int32_t> bitRates = AutoBitRatesToTry(settings);
    for (const int32_t rate : bitRates.empty() ? std::vector<int32_t>{c.Block().newBitRate} : bitRates) {
        SerialTargetBlock tried = c.Block();
        tried.newBitRate = rate;
        if (const CheckedBitRateSettings checked = CheckBitRateSettings(tried); checked.problem) {
            log(FrameValueLogLine(*checked.problem), true);
            outcome.settingsRefusal = checked.problem;
            return outcome;
        }
    }
    outcome.ran = true;
    Host& host = c.HostUi();
    Clock& clock = c.ClockSource();
    Steps s{c, ui, log};
    const uint32_t startedMs = clock.TickMs();

    log(QString(), true);
    // Names the image this run writes, whatever happens to its file meanwhile.
    log(QCoreApplication::translate("UpdateRun", "ＲＯＭデータ: CRC 0x%1  SHA-256 %2")
            .arg(HexDigits(c.ImageCrc(), 4), c.ImageSha256()),
        true);
    ui.SetMainWindowEnabled(false);
    ui.OpenResultWindow();
    host.ProcessEvents();
    ui.SetResultNotice(QCoreApplication::translate("UpdateRun", "書き込み中は、電源を切らないでください"));
    ui.SetResultStage(QCoreApplication::translate("UpdateRun", "書き込み開始..."));
    host.ProcessEvents();
    ui.SetStageTitle(QString());

    const auto record = [&](const char* step, int result) { outcome.steps.push_back({step, result != 0}); };
    const auto stepLine = [&](const char* step, const QString& name, int result) {
        record(step, result);
        log(name + (result ? QStringLiteral(": OK") : QStringLiteral(": NG")), true);
    };
    const auto portNumber = static_cast<uint8_t>(settings.block.portNumber);
    // A step that failed because a stop cut its series short is the stop, not the step's own fault.
    const auto stoppedInside = [&] {
        if (!c.Stopping()) return false;
        s.ok = 0;
        outcome.interrupted = true;
        record("interrupted", 0);
        log(QStringLiteral("NG: Interrupted"), true);
        return true;
    };
    // A stop asked for by the front end ends the run here, between steps, never inside a frame.
    const auto stopHere = [&] { return s.ok && stoppedInside(); };
    QString unexpected;
    try {
        stopHere();
        c.ClearFailure();
        const int opened = s.ok ? c.OpenPortAt(portNumber, settings.block.speed) : 0;
        if (s.ok) record("port-open", opened);
        if (s.ok && !opened) {
            log(QStringLiteral("NG: Port Open"), true);
            s.ok = 0;
        }
        if (!stopHere() && s.ok) {
            ui.SetStageTitle(QString());
            const int programMode = c.SetProgramMode();
            record("program-mode", programMode);
            if (!programMode) {
                log(QStringLiteral("NG: SetProgMode"), true);
                s.ok = 0;
            } else {
                outcome.moduleState = ModuleState::BootProgram;
                clock.SleepMs(static_cast<uint32_t>(std::max(settings.main.resetWaitMs, 0)));
                c.RxClear();
            }
        }
        // The module is restarting into its boot program: the wait and the reopen run through.
        if (s.ok) {
            c.OpenPortAt(portNumber, 19200);  // a port that failed to reopen makes the preparation fail
            clock.SleepMs(timeouts::kBootSettleMs);
            s.Stage(QCoreApplication::translate("UpdateRun", "書込設定中..."), QString());
            c.RxClear();
            c.ClearFailure();
            s.ok = c.PrepareBoot(bitRates);
            outcome.bitRate = c.BootBitRate();
            stepLine("boot-setup", QCoreApplication::translate("UpdateRun", "書込設定   "), s.ok);
        }
        if (!stopHere() && s.ok) {
            s.Stage(QCoreApplication::translate("UpdateRun", "ID照合中..."),
                    QCoreApplication::translate("UpdateRun", "ID照合"));
            c.ClearFailure();
            s.ok = c.EnterProgramState();
            if (!s.ok) s.stage = FailureStage::IdCheck;
            stepLine("id-check", QCoreApplication::translate("UpdateRun", "ID照合     "), s.ok);
        }
        // An up-to-date module is only restarted: the same checksum the verify step compares, asked before
        // anything is erased. A failed question changes nothing and the update goes on as usual.
        bool current = false;
        if (!stopHere() && s.ok && settings.main.skipIfCurrent) {
            c.ClearFailure();
            uint16_t moduleCrc = 0;
            const bool read = c.ReadModuleChecksum(&moduleCrc);
            current = read && moduleCrc == c.ImageCrc();
            if (read) record("current-check", 1);
            c.RxClear();
            // Equal CRCs are one chance in 65536 for a corrupt flash: the 32-bit sum (and the read-back
            // when asked for) must agree too before anything is skipped.
            if (current) {
                current =
                    c.ReadTopSum(settings.main.userBootMode) && c.VerifyUserAreaSum() &&
                    (!settings.main.verifyReadback || c.VerifyByReadback(settings.main.userBootMode, false));
                if (!current && !c.Stopping())
                    log(QCoreApplication::translate(
                            "UpdateRun",
                            "CRC は一致しましたが、ＲＯＭの内容が一致しません。書き込みを行います。"),
                        true);
                c.RxClear();
            }
            if (current) {
                outcome.skipped = true;
                log(QCoreApplication::translate(
                        "UpdateRun", "ファームウェアは最新です (CRC 0x%1)。イレースと書き込みを省略します。")
                        .arg(HexDigits(moduleCrc, 4)),
                    true);
            }
            c.ClearFailure();
        }
        if (!current && !stopHere() && s.ok) {
            s.Stage(QCoreApplication::translate("UpdateRun", "イレース中..."),
                    QCoreApplication::translate("UpdateRun", "イレース"));
            outcome.moduleState = ModuleState::FlashIncomplete;
            c.ClearFailure();
            s.ok = c.EraseUserRom();
            if (!s.ok) s.stage = FailureStage::Erase;
            // Once the area to write reads blank, the top's share of the user-area sum is known and backs
            // the verify. A chip whose blank check says otherwise is no reason to stop here: a page over an
            // unerased block is refused, and the CRC still decides.
            if (s.ok && !c.Stopping()) {
                c.MeasureTopSumAfterErase();
                c.ClearFailure();
            }
            stepLine("erase", QCoreApplication::translate("UpdateRun", "イレース   "), s.ok);
            if (!s.ok) stoppedInside();
        }
        if (!current && !stopHere() && s.ok) {
            s.Stage(QCoreApplication::translate("UpdateRun", "ライト中..."),
                    QCoreApplication::translate("UpdateRun", "ライト"));
            c.ClearFailure();
            s.ok = c.ProgramUserRom(true);
            if (!s.ok) s.stage = FailureStage::Write;
            stepLine("write", QCoreApplication::translate("UpdateRun", "ライト     "), s.ok);
            if (!s.ok) stoppedInside();
        }
        if (!current && !stopHere() && s.ok) {
            s.Stage(QCoreApplication::translate("UpdateRun", "ベリファイ中..."),
                    QCoreApplication::translate("UpdateRun", "ベリファイ"));
            c.ClearFailure();
            const auto sumAgrees = [&] {
                if (c.TopSumKnown()) return c.VerifyUserAreaSum();
                log(QCoreApplication::translate(
                        "UpdateRun",
                        "消去後に空き状態を確認できなかったため、ユーザ領域のサムは照合しません"),
                    true);
                return 1;
            };
            s.ok = c.VerifyByChecksum() && sumAgrees() &&
                   (!settings.main.verifyReadback || c.VerifyByReadback(settings.main.userBootMode, true));
            record("verify", s.ok);
            if (s.ok)
                log(QCoreApplication::translate("UpdateRun", "ベリファイ : OK"), true);
            else
                s.stage = FailureStage::Verify;
            if (!s.ok) stoppedInside();  // a read-back cut short by a stop
        }
        // A verified image is always started: a stop waits for the restart and the version read-back.
        if (s.ok) {
            c.RestartTarget();
            outcome.moduleState = ModuleState::Updated;
            clock.SleepMs(static_cast<uint32_t>(std::max(settings.main.resetWaitMs, 0)));
            c.OpenPortAt(portNumber, settings.block.speed);
            c.ClearFailure();
            const int version = c.GetRomVersion(false);
            record("rom-version", version);
            const int sameVersion = version && c.CheckRomVersionAgainstImage();
            if (version) record("version-check", sameVersion);
            if (!version) {
                s.ok = 0;
                s.stage = FailureStage::RomVersion;
                log(QStringLiteral("NG : Get ROM Version"), true);
            } else if (!sameVersion) {
                s.ok = 0;
                s.stage = FailureStage::RomVersion;
                log(QStringLiteral("ROM Verision : ") + ReplyText(c.RomVersionText), true);
            } else {
                s.ok = 1;
                // Before the restore nothing of the EEPROM has changed; once begun, it runs to its end.
                if (settings.main.eepromRestore && !stopHere()) {
                    s.ok = RestoreEeprom(c, log,
                                         backupDir.isEmpty() ? eeprom::DefaultBackupDirectory() : backupDir);
                    record("eeprom-restore", s.ok);
                    log(s.ok ? QStringLiteral("FLASH DATA : OK") : QStringLiteral("FLASH DATA : NG"), true);
                    log(QString(), true);
                }
                log(QStringLiteral("ROM Verision : ") + ReplyText(c.RomVersionText), true);
            }
            c.ClosePort();
        }
    } catch (const std::exception& error) {
        // A broken-off run is never shown as OK.
        s.ok = 0;
        unexpected = QString::fromLocal8Bit(error.what());
    } catch (...) {
        s.ok = 0;
        unexpected = QStringLiteral("unknown error");
    }
    if (!s.ok && !outcome.interrupted) {
        outcome.failure = c.LastFailure();
        if (!unexpected.isEmpty())
            outcome.failure = {
                LinkFailureKind::StepFailed,
                DetailText(QT_TRANSLATE_NOOP("LinkFailure", "予期しないエラー: %1")).Arg(unexpected)};
        else if (!outcome.failure)
            outcome.failure = {
                LinkFailureKind::StepFailed,
                DetailText(QT_TRANSLATE_NOOP("LinkFailure", "ステップ %1 が失敗しました"))
                    .Arg(outcome.steps.empty() ? QStringLiteral("?")
                                               : QString::fromLatin1(outcome.steps.back().name))};
        log(QStringLiteral("Failure: %1: %2")
                .arg(QLatin1String(LinkFailureToken(outcome.failure.kind)), outcome.failure.detail.English()),
            false);
    }

    // Closing steps: always.
    ui.SetStageTitle(QString());
    ui.ShowOutcome(s.ok != 0);
    if (s.ok) {
        log(QCoreApplication::translate("UpdateRun", "アップデートが正常に終了しました。"), true);
        log(QString(), true);
        ui.SetResultNotice(QCoreApplication::translate("UpdateRun", "アップデートが正常に終了しました"));
        if (c.ReWriteMode) ui.SetUpdateCommandEnabled(false);
    } else {
        log(QCoreApplication::translate("UpdateRun", "アップデートに失敗しました。"), true);
        log(QString(), true);
        ui.SetResultNotice(QCoreApplication::translate("UpdateRun", "アップデートに失敗しました"));
        ui.SetMainWindowEnabled(true);
        ui.SetUpdateCommandEnabled(false);
        // After a stop the front end says what to do: the advice of a failed step would mislead.
        if (!outcome.interrupted) {
            for (const QString& line : ui.Advice(s.stage, outcome.failure)) log(line, true);
            log(ui.ReasonLine(outcome.failure), true);
        }
    }
    outcome.ok = s.ok != 0;
    outcome.stage = s.stage;
    outcome.durationMs = static_cast<uint32_t>(clock.TickMs() - startedMs);
    ui.OutcomeKnown(outcome);
    host.ProcessEvents();
    ui.FinishResultWindow();
    ui.SetStageTitle(QString());
    host.SetGauge(0);
    ui.SetMainWindowEnabled(true);
    if (!unexpected.isEmpty()) ui.ReportUnexpectedError(unexpected);
    return outcome;
}
