// The whole firmware update as the user starts it: program mode, boot preparation, ID check, erase,
// program, verify, restart, ROM version read-back, optional EEPROM restore, and the outcome. The window
// and the command-line tool run the same steps; they differ only in their UpdateRunUi.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "writer/boot/frame_values.h"
#include "writer/image/image_checks.h"
#include "writer/link_failure.h"
#include "writer/log_area.h"
#include "writer/retry_count.h"

class TFlashWrRXCont;
struct WriterSettings;

// The step that failed: 0 port/program mode/boot preparation/EEPROM, 1 ID check, 2 erase, 3 write,
// 4 verify, 5 the ROM version read-back after a verified flash (the window counts it as 0).
enum class FailureStage { None = 0, IdCheck = 1, Erase = 2, Write = 3, Verify = 4, RomVersion = 5 };

// What the run shows besides the log: the main window's state and the progress/result window.
struct UpdateOutcome;

class UpdateRunUi {
  public:
    virtual ~UpdateRunUi() = default;
    virtual void SetMainWindowEnabled(bool enabled) = 0;
    virtual void SetUpdateCommandEnabled(bool enabled) = 0;  // TB_Write and MnFarm
    virtual void SetStageTitle(const QString& text) = 0;     // STTitle
    // The progress/result window: opened disabled with empty labels and the working font.
    virtual void OpenResultWindow() = 0;
    virtual void SetResultNotice(const QString& text) = 0;  // Label2
    virtual void SetResultStage(const QString& text) = 0;   // Label1 while working
    // Label1 at its result size: "OK" in blue or "NG" in red, with the matching sound.
    virtual void ShowOutcome(bool ok) = 0;
    // Enables the window and its button; returns when it is closed ("確認" in the window; at once elsewhere).
    virtual void FinishResultWindow() = 0;
    // An unexpected error that broke off the run, reported after the outcome is shown.
    virtual void ReportUnexpectedError(const QString& text) = 0;
    // The advice lines logged after a failure: the window's own (FailureAdvice) unless the front end
    // speaks in its own terms.
    virtual QStringList Advice(FailureStage stage, const LinkFailure& failure) const;
    // The last line of a failure: "原因: ..." unless the front end names more (the window: its port).
    virtual QString ReasonLine(const LinkFailure& failure) const;
    // The outcome is complete (OK or NG, why, how long): called before the result window waits.
    virtual void OutcomeKnown(const UpdateOutcome& outcome);
};

// One step of the run as it ended, for reports: "port-open", "program-mode", "boot-setup", "link-proof",
// "id-check", "current-check", "erase", "write", "verify", "rom-version", "version-check",
// "eeprom-restore". After a link proof that dropped to a slower rate the first three come again.
struct UpdateStepResult {
    const char* name;
    bool ok;
};

// Where a run left the module: what a user must do next depends on it.
enum class ModuleState {
    Unchanged,        // its firmware runs as before: nothing that changes it was sent
    BootProgram,      // switched into its boot program; its flash is as before
    FlashIncomplete,  // erasing or programming began and was not verified: no working firmware
    Updated,          // the new firmware is written, verified and started
};

// A stable token for reports: "unchanged", "boot-program", "flash-incomplete", "updated".
const char* ModuleStateToken(ModuleState state);

struct UpdateOutcome {
    bool ran = false;  // false: refused before anything was sent, for the reason below
    ImageRefusal refusal = ImageRefusal::None;
    std::optional<FrameValueProblem> settingsRefusal;  // a setting the boot frames cannot carry
    bool ok = false;
    FailureStage stage = FailureStage::None;
    // The run stopped at a safe point because the front end asked it to (StopRequested).
    bool interrupted = false;
    // The module already held the image (its checksum equals the image's): nothing was erased or written.
    bool skipped = false;
    int32_t bitRate = 0;  // the boot program's bit rate the run settled on (0: it did not get that far)
    ModuleState moduleState = ModuleState::Unchanged;
    // Why a run that was not OK failed (none for OK, for a refusal and for a stop).
    LinkFailure failure;
    std::vector<UpdateStepResult> steps;  // the steps that ran, in order ("interrupted" when it stopped)
    // The retries the run made on a damaged line (each proven safe), by cause; none on a clean line.
    RetryCount retries;
    int64_t durationMs = 0;  // from the port's opening to the outcome
};

// Every line the run logs is forced. The settings are the main window's record. The EEPROM backup goes
// to backupDir (empty: the user's data directory).
UpdateOutcome UpdateRun(TFlashWrRXCont& controller, const WriterSettings& settings, UpdateRunUi& ui,
                        const MainLogFn& log, const QString& backupDir = QString());

// The window's advice lines after a failure, by stage; a port that another program holds has its own.
QStringList FailureAdvice(FailureStage stage, const LinkFailure& failure = {});
// What to do when another program (another window or run of this tool too) holds the port: close it or
// choose another port. The window's advice after such an NG is this line and the way to start again.
QString PortInUseLine();
QStringList PortInUseAdvice();
// The one short line after the advice that says why the run failed.
QString FailureReasonLine(const LinkFailure& failure);
// The same naming the port it happened on, for a front end where the port is not on the command line.
QString FailureReasonLineOnPort(const LinkFailure& failure, const QString& port);
