// The update run: its steps as one table, run in order by one loop, and the closing steps around them.
#include <QCoreApplication>
#include <algorithm>
#include <exception>
#include <span>

#include "writer/boot/bit_rate_choice.h"
#include "writer/boot/link_proof.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/hex_dump.h"
#include "writer/reader/eeprom_procedures.h"
#include "writer/retry_note.h"
#include "writer/timeouts.h"
#include "writer/update/update_run.h"

namespace {

// What the steps share: the controller, the front end, and the run's own state.
struct Run {
    TFlashWrRXCont& c;
    const WriterSettings& settings;
    UpdateRunUi& ui;
    const MainLogFn& log;
    const QString& backupDir;
    UpdateOutcome& outcome;
    std::vector<int32_t> bitRates;  // empty: the block's fixed rate
    uint8_t portNumber = 0;
    bool current = false;         // the module already holds the image: erase, write and verify are skipped
    bool restarted = false;       // the restart was sent: the port is closed at the end
    bool versionMatched = false;  // the restarted module reports the image's ROM version

    Clock& clock() { return c.ClockSource(); }
    void Record(const char* step, bool ok) { outcome.steps.push_back({step, ok}); }
    // "<name>: OK/NG" with the name padded as the log shows it.
    void StepLine(const char* step, const QString& name, bool ok) {
        Record(step, ok);
        log(name + (ok ? QStringLiteral(": OK") : QStringLiteral(": NG")), true);
    }
    void Stage(const QString& label, const QString& title) {
        ui.SetResultStage(label);
        ui.SetStageTitle(title);
        c.HostUi().SetAddressText(QString());
        c.HostUi().ProcessEvents();
    }
    void WaitResetTime() { clock().SleepMs(static_cast<uint32_t>(std::max(settings.main.resetWaitMs, 0))); }
};

bool OpenThePort(Run& r) {
    const int opened = r.c.OpenPortAt(r.portNumber, r.settings.block.speed);
    r.Record("port-open", opened);
    if (!opened) r.log(QStringLiteral("NG: Port Open"), true);
    return opened;
}

bool SwitchToProgramMode(Run& r) {
    r.ui.SetStageTitle(QString());
    const int programMode = r.c.SetProgramMode();
    r.Record("program-mode", programMode);
    if (!programMode) {
        r.log(QStringLiteral("NG: SetProgMode"), true);
        return false;
    }
    r.WaitResetTime();
    r.c.RxClear();
    return true;
}

bool PrepareTheBootProgram(Run& r) {
    (void)r.c.OpenPortAt(r.portNumber, 19200);  // a port that failed to reopen makes the preparation fail
    r.clock().SleepMs(timeouts::kBootSettleMs);
    r.Stage(QCoreApplication::translate("UpdateRun", "書込設定中..."), QString());
    r.c.RxClear();
    r.c.ClearFailure();
    const bool ok = r.c.PrepareBoot(r.bitRates);
    r.outcome.bitRate = r.c.BootBitRate();
    r.StepLine("boot-setup", QCoreApplication::translate("UpdateRun", "書込設定   "), ok);
    return ok;
}

// The rate just confirmed carries the proof's burst before anything is erased. A damaged or missing reply
// drops to the next slower rate of the automatic choice while one is left. The boot program takes no
// second rate once one is confirmed, so a drop is a new boot session: the module is restarted into its
// firmware, which nothing has touched yet, and brought back to its boot program the way the run brought
// it there. With no slower rate left, or with a fixed rate, the run ends here, before any erase.
bool ProveTheLink(Run& r) {
    TFlashWrRXCont& c = r.c;
    for (;;) {
        const int32_t rate = c.BootBitRate();
        c.ClearFailure();
        const LinkProofResult proof = ProveLink(c.Boot(), c.Link());
        if (proof.carried) {
            r.log(QCoreApplication::translate("UpdateRun",
                                              "回線確認: %1 bit/s で問い合わせ %2 回、応答 %3 バイト: OK")
                      .arg(rate)
                      .arg(proof.exchanges)
                      .arg(proof.replyBytes),
                  false);
            r.Record("link-proof", true);
            return true;
        }
        const std::optional<int32_t> slower =
            r.bitRates.empty() ? std::nullopt : NextSlowerRate(r.bitRates, rate);
        if (!slower || c.Stopping()) {
            c.NoteLinkNotProven(r.bitRates.empty() ? std::vector<int32_t>{rate} : r.bitRates, rate,
                                proof.failure);
            r.Record("link-proof", false);
            return false;
        }
        r.log(QCoreApplication::translate("UpdateRun",
                                          "回線確認: %1 bit/s の応答が損なわれました (%2)。R/Wを再起動し、%3 "
                                          "bit/s から始め直します。")
                  .arg(rate)
                  .arg(proof.failure.detail.Translated())
                  .arg(*slower),
              false);
        NoteRetry(c.Retries(), c.Log(), RetryCause::LinkProof, proof.failure.detail);
        std::erase_if(r.bitRates, [rate](int32_t tried) { return tried >= rate; });
        c.RestartTarget();
        r.WaitResetTime();
        if (!OpenThePort(r) || !SwitchToProgramMode(r) || !PrepareTheBootProgram(r)) return false;
    }
}

bool CheckTheIdCode(Run& r) {
    r.Stage(QCoreApplication::translate("UpdateRun", "ID照合中..."),
            QCoreApplication::translate("UpdateRun", "ID照合"));
    r.c.ClearFailure();
    const bool ok = r.c.EnterProgramState();
    r.StepLine("id-check", QCoreApplication::translate("UpdateRun", "ID照合     "), ok);
    return ok;
}

// An up-to-date module is only restarted: the same checksum the verify step compares, asked before
// anything is erased. A failed question changes nothing and the update goes on as usual.
bool CheckWhetherCurrent(Run& r) {
    TFlashWrRXCont& c = r.c;
    const MainWindowSettings& main = r.settings.main;
    c.ClearFailure();
    uint16_t moduleCrc = 0;
    const bool read = c.ReadModuleChecksum(&moduleCrc);
    bool current = read && moduleCrc == c.ImageCrc();
    if (read) r.Record("current-check", true);
    c.RxClear();
    // Equal CRCs are one chance in 65536 for a corrupt flash: the 32-bit sum (and the read-back when asked
    // for) must agree too before anything is skipped.
    if (current) {
        current = c.ReadTopSum(main.userBootMode) && c.VerifyUserAreaSum() &&
                  (!main.verifyReadback || c.VerifyByReadback(main.userBootMode, false));
        if (!current && !c.Stopping())
            r.log(QCoreApplication::translate(
                      "UpdateRun", "CRC は一致しましたが、ＲＯＭの内容が一致しません。書き込みを行います。"),
                  true);
        c.RxClear();
    }
    if (current) {
        r.outcome.skipped = true;
        r.log(QCoreApplication::translate(
                  "UpdateRun", "ファームウェアは最新です (CRC 0x%1)。イレースと書き込みを省略します。")
                  .arg(HexDigits(moduleCrc, 4)),
              true);
    }
    c.ClearFailure();
    r.current = current;
    return true;
}

bool Erase(Run& r) {
    TFlashWrRXCont& c = r.c;
    r.Stage(QCoreApplication::translate("UpdateRun", "イレース中..."),
            QCoreApplication::translate("UpdateRun", "イレース"));
    c.ClearFailure();
    const bool ok = c.EraseUserRom();
    // Once the area to write reads blank, the top's share of the user-area sum is known and backs the
    // verify. A chip whose blank check says otherwise is no reason to stop here: a page over an unerased
    // block is refused, and the CRC still decides.
    if (ok && !c.Stopping()) {
        (void)c.MeasureTopSumAfterErase();
        c.ClearFailure();
    }
    r.StepLine("erase", QCoreApplication::translate("UpdateRun", "イレース   "), ok);
    return ok;
}

bool Write(Run& r) {
    r.Stage(QCoreApplication::translate("UpdateRun", "ライト中..."),
            QCoreApplication::translate("UpdateRun", "ライト"));
    r.c.ClearFailure();
    const bool ok = r.c.ProgramUserRom(true);
    r.StepLine("write", QCoreApplication::translate("UpdateRun", "ライト     "), ok);
    return ok;
}

// A verify that failed on what the module holds (not on a reply that never came) may be mended.
bool VerifyMayBeRepaired(const TFlashWrRXCont& c) {
    switch (c.LastFailure().kind) {
        case LinkFailureKind::CrcMismatch:
        case LinkFailureKind::SumMismatch:
        case LinkFailureKind::ReadbackMismatch:
            return !c.Stopping();
        default:
            return false;
    }
}

bool Verify(Run& r) {
    TFlashWrRXCont& c = r.c;
    const MainWindowSettings& main = r.settings.main;
    r.Stage(QCoreApplication::translate("UpdateRun", "ベリファイ中..."),
            QCoreApplication::translate("UpdateRun", "ベリファイ"));
    c.ClearFailure();
    const auto sumAgrees = [&] {
        if (c.TopSumKnown()) return c.VerifyUserAreaSum() != 0;
        r.log(QCoreApplication::translate(
                  "UpdateRun", "消去後に空き状態を確認できなかったため、ユーザ領域のサムは照合しません"),
              true);
        return true;
    };
    const auto verifies = [&] {
        return c.VerifyByChecksum() && sumAgrees() &&
               (!main.verifyReadback || c.VerifyByReadback(main.userBootMode, true));
    };
    bool ok = verifies();
    // A flash that does not match is looked at page by page while the boot program still holds the
    // session: what differs is written again, and the whole verify asked once more. A reply damaged on
    // the line is asked again the same way (no page then differs).
    for (int repair = 0; !ok && repair < timeouts::kVerifyRepairs && VerifyMayBeRepaired(c); ++repair) {
        NoteRetry(c.Retries(), c.Log(), RetryCause::VerifyMismatch,
                  DetailText(QT_TRANSLATE_NOOP("LinkFailure",
                                               "ベリファイが一致しません (%1)。ページを読み出し、"
                                               "異なるページを書き直します"))
                      .Arg(c.LastFailure().detail));
        c.ClearFailure();
        if (!c.RepairDifferingPages(main.userBootMode)) break;
        ok = verifies();
    }
    r.Record("verify", ok);
    if (ok) r.log(QCoreApplication::translate("UpdateRun", "ベリファイ : OK"), true);
    return ok;
}

// A verified image is always started: a stop waits for the restart and the version read-back.
bool RestartAndReadBack(Run& r) {
    TFlashWrRXCont& c = r.c;
    c.RestartTarget();
    r.restarted = true;
    r.WaitResetTime();
    (void)c.OpenPortAt(r.portNumber, r.settings.block.speed);  // a port that will not reopen fails the read
    c.ClearFailure();
    const bool version = c.GetRomVersion(false);
    r.Record("rom-version", version);
    const bool sameVersion = version && c.CheckRomVersionAgainstImage();
    if (version) r.Record("version-check", sameVersion);
    if (!version) {
        r.log(QStringLiteral("NG : Get ROM Version"), true);
        return false;
    }
    r.versionMatched = sameVersion;
    // A version that matched is said after the EEPROM restore (or a stop before it).
    if (!sameVersion) r.log(QStringLiteral("ROM Verision : ") + ReplyText(c.RomVersionText()), true);
    return sameVersion;
}

// Before the restore nothing of the EEPROM has changed; once begun, it runs to its end.
bool RestoreTheEeprom(Run& r) {
    TFlashWrRXCont& c = r.c;
    const bool ok =
        RestoreEeprom(c, r.log, r.backupDir.isEmpty() ? eeprom::DefaultBackupDirectory() : r.backupDir) != 0;
    r.Record("eeprom-restore", ok);
    r.log(ok ? QStringLiteral("FLASH DATA : OK") : QStringLiteral("FLASH DATA : NG"), true);
    r.log(QString(), true);
    return ok;
}

enum class When {
    Always,
    OnlyWithLinkProof,
    OnlyWithSkipIfCurrent,
    SkippedWhenCurrent,
    OnlyWithEepromRestore
};

struct Step {
    const char* name;
    bool (*run)(Run&);
    // A stop asked for by the front end ends the run before this step (between steps, never in a frame).
    bool stopBefore;
    // A failure while a stop is asked for is the stop cutting the step's series short, not its own fault.
    bool stopMayCutItShort;
    When when;
    FailureStage stage;    // what an NG of this step reports
    ModuleState leavesIt;  // where the module stands once this step has begun, whatever its outcome
};

// The road of an update, in order. The module is restarting into its boot program after the program
// mode: the wait and the reopen of the boot setup run through a stop.
constexpr Step kSteps[] = {
    {"port-open", OpenThePort, true, false, When::Always, FailureStage::None, ModuleState::Unchanged},
    {"program-mode", SwitchToProgramMode, true, false, When::Always, FailureStage::None,
     ModuleState::Unchanged},
    {"boot-setup", PrepareTheBootProgram, false, false, When::Always, FailureStage::None,
     ModuleState::BootProgram},
    {"link-proof", ProveTheLink, true, true, When::OnlyWithLinkProof, FailureStage::None,
     ModuleState::BootProgram},
    {"id-check", CheckTheIdCode, true, false, When::Always, FailureStage::IdCheck, ModuleState::BootProgram},
    {"current-check", CheckWhetherCurrent, true, false, When::OnlyWithSkipIfCurrent, FailureStage::None,
     ModuleState::BootProgram},
    {"erase", Erase, true, true, When::SkippedWhenCurrent, FailureStage::Erase, ModuleState::FlashIncomplete},
    {"write", Write, true, true, When::SkippedWhenCurrent, FailureStage::Write, ModuleState::FlashIncomplete},
    {"verify", Verify, true, true, When::SkippedWhenCurrent, FailureStage::Verify,
     ModuleState::FlashIncomplete},
    {"rom-version", RestartAndReadBack, false, false, When::Always, FailureStage::RomVersion,
     ModuleState::Updated},
    {"eeprom-restore", RestoreTheEeprom, true, false, When::OnlyWithEepromRestore, FailureStage::None,
     ModuleState::Updated},
};

bool Applies(const Step& step, const Run& r) {
    switch (step.when) {
        case When::Always:
            return true;
        case When::OnlyWithLinkProof:
            return LinkProofWanted(r.settings.main);
        case When::OnlyWithSkipIfCurrent:
            return r.settings.main.skipIfCurrent;
        case When::SkippedWhenCurrent:
            return !r.current;
        case When::OnlyWithEepromRestore:
            return r.settings.main.eepromRestore;
    }
    return true;
}

}  // namespace

UpdateOutcome UpdateRun(TFlashWrRXCont& c, const WriterSettings& settings, UpdateRunUi& ui,
                        const MainLogFn& log, const QString& backupDir) {
    UpdateOutcome outcome;
    // Everything the image can tell is checked before the port opens: a refusal sends nothing.
    if (const ImageRefusal refusal = c.UpdateRefusal(); refusal != ImageRefusal::None) {
        log(RefusalLogLine(refusal, c.Image().Layout(), c.Map()), true);
        outcome.refusal = refusal;
        return outcome;
    }
    // So is every setting that goes into a boot frame: one that does not fit is refused, not cut down.
    const std::vector<int32_t> bitRates = AutoBitRatesToTry(settings);
    if (const auto problem = FirstUnfitBitRate(c.Block(), BitRatesToPrepare(c.Block(), bitRates))) {
        log(FrameValueLogLine(*problem), true);
        outcome.settingsRefusal = problem;
        return outcome;
    }
    outcome.ran = true;
    Host& host = c.HostUi();
    Clock& clock = c.ClockSource();
    Run r{c,         settings, ui,       log,
          backupDir, outcome,  bitRates, static_cast<uint8_t>(settings.block.portNumber)};
    const uint32_t startedMs = clock.TickMs();
    const RetryCount retriesBefore = c.Retries();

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

    bool ok = true;
    FailureStage stage = FailureStage::None;
    const auto stopped = [&] {
        outcome.interrupted = true;
        r.Record("interrupted", false);
        log(QStringLiteral("NG: Interrupted"), true);
    };
    QString unexpected;
    try {
        c.ClearFailure();
        for (const Step& step : kSteps) {
            if (!Applies(step, r)) continue;
            if (step.stopBefore && c.Stopping()) {
                ok = false;
                stopped();
                break;
            }
            outcome.moduleState = std::max(outcome.moduleState, step.leavesIt);
            if (step.run(r)) continue;
            ok = false;
            stage = step.stage;
            if (step.stopMayCutItShort && c.Stopping()) stopped();
            break;
        }
        if (r.versionMatched) log(QStringLiteral("ROM Verision : ") + ReplyText(c.RomVersionText()), true);
        if (r.restarted) c.ClosePort();
    } catch (const std::exception& error) {
        // A broken-off run is never shown as OK.
        ok = false;
        unexpected = QString::fromLocal8Bit(error.what());
    } catch (...) {
        ok = false;
        unexpected = QStringLiteral("unknown error");
    }
    if (!ok && !outcome.interrupted) {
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
    ui.ShowOutcome(ok);
    outcome.retries = c.Retries().Since(retriesBefore);
    // A run that needed retries says so whatever its outcome: a cable or adapter getting worse shows here
    // before it fails updates.
    if (outcome.retries.Any())
        log(QCoreApplication::translate(
                "UpdateRun", "通信エラーのため %1 回再試行しました (%2)。ケーブルと接続を確認してください。")
                .arg(outcome.retries.Total())
                .arg(RetryCauseList(outcome.retries)),
            true);
    if (ok) {
        log(QCoreApplication::translate("UpdateRun", "アップデートが正常に終了しました。"), true);
        log(QString(), true);
        ui.SetResultNotice(QCoreApplication::translate("UpdateRun", "アップデートが正常に終了しました"));
        if (c.ReWriteMode()) ui.SetUpdateCommandEnabled(false);
    } else {
        log(QCoreApplication::translate("UpdateRun", "アップデートに失敗しました。"), true);
        log(QString(), true);
        ui.SetResultNotice(QCoreApplication::translate("UpdateRun", "アップデートに失敗しました"));
        ui.SetMainWindowEnabled(true);
        ui.SetUpdateCommandEnabled(false);
        // After a stop the front end says what to do: the advice of a failed step would mislead.
        if (!outcome.interrupted) {
            for (const QString& line : ui.Advice(stage, outcome.failure)) log(line, true);
            log(ui.ReasonLine(outcome.failure), true);
        }
    }
    outcome.ok = ok;
    outcome.stage = stage;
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
