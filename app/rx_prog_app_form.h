// The main window: menus, update button, log, stage text and gauge. It owns the settings, the sounds and
// the writer controller, and is the controller's user interface (Host).
#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/memo_log_area.h"
#include "services/language.h"
#include "widgets/modal_runner.h"
#include "writer/boot/boot_menu.h"
#include "writer/clock.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/host.h"
#include "writer/key_settings.h"
#include "writer/update/update_run.h"
#include "writer/writer_settings.h"

struct WindowRunFacts;
class QAction;
class QDialog;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;
class ResultSounds;
class TAboutBox;
class TConfigDlg;
class TConfirm1Dlg;
class WindowUpdateUi;

// Translated where shown.
inline constexpr const char* kMainCaption =
    QT_TRANSLATE_NOOP("TRXProgAppForm", "VK6 ファームウェアアップデート");
inline constexpr const char* kModelSuffix = " for VK6X-M517H9";

class TRXProgAppForm final : public QMainWindow, public Host {
    Q_DECLARE_TR_FUNCTIONS(TRXProgAppForm)

  public:
    explicit TRXProgAppForm(const KeySettings& keys, QWidget* parent = nullptr);
    ~TRXProgAppForm() override;

    // The About box lives as long as the application; the window only shows it.
    void SetAboutBox(TAboutBox* box) { aboutBox_ = box; }

    // Every modal dialog and message box of the window runs through here: exec() unless a test replaces it.
    void SetModalRunner(ModalRunner runner) { modalRunner_ = std::move(runner); }

    void MainLog(const QString& text, bool force);
    void PlayOkSound();
    void PlayNgSound();

    // --- Host ------------------------------------------------------------------------------------------
    void ProcessEvents() override;
    void ShowMessage(const QString& text, MessageKind kind) override;
    void SetGauge(int percent) override;
    void SetAddressText(const QString& text) override;

    // --- commands --------------------------------------------------------------------------------------
    void FormShow();
    void TB_WriteClick();
    void FileExit1Execute();
    void HelpAbout1Execute();
    void MnSetConfigClick();
    void Open1Click();
    void Clsoe1Click();
    void Rom1Click();
    void Boot1Click();
    void MnClearClick();
    void MnReadStsClick();
    void MnVer1Click();
    void MnEraseClick();
    void MnClrStsClick();
    void MnSetProgModeClick();
    void MnSetReStartClick();
    void MnCRC1Click();
    // startup_connection.cpp: FormShow's port choice, reader scan and readiness check; the reconnect
    // command (File menu, F5) runs the same again.
    void StartupConnection();
    void ReconnectClick();
    // The port the port choice preselects (the remembered one) until a scan finds the R/W elsewhere.
    void PreselectPort(int portNumber);
    // A module answered but is not one this tool updates: said in the log, and the update command greyed.
    void RefuseUnsupportedModule();
    // The update command as a whole: the tool button, the firmware menu and the pop-up's 書込 (F9). Every
    // way to start an update obeys this one state.
    void SetUpdateCommandEnabled(bool enabled);
    // During an update: every command greyed (menus, tool bar, the pop-up's items) while the stage title,
    // the gauge and the log stay as readable as ever, since the operator watches exactly them.
    void SetCommandsEnabled(bool enabled);
    // reader_menu_commands.cpp: COM port setting and the EEPROM maintenance items of the settings menu
    void MnSetCOMPortClick();
    void MnInitClick();
    void MngetInitDataClick();
    void mnSetFactInitClick();
    void MnGetPowerClick();
    // boot_menu_commands.cpp: the command menu's single boot-mode commands
    void BootMenuClick(BootMenuItem item);
    // log_save.cpp: the log's pop-up Copy (the selection, else all) and Save (UTF-8 text file)
    void MnCopyLogClick();
    void MnSaveLogClick();
    // file_drop.cpp: the first file of a drop replaces the image
    void FilesDropped(const QStringList& paths);
    QString DropFileName;
    // update_command.cpp: the application's report of an error that nothing else handles
    void ReportError(const QString& text);
    // The result window waits for "確認". Set, this is called there instead, with the window ready for
    // confirmation: automated runs look at it and go on without waiting.
    using ResultWindowConfirm = std::function<void(TConfirm1Dlg&)>;
    void SetResultWindowConfirm(ResultWindowConfirm confirm) { resultConfirm_ = std::move(confirm); }
    // language_menu.cpp: the language in force (checked in the file menu) and a new choice, which is
    // remembered and takes effect at the next start.
    void SetLanguage(Language language);
    // Checks the production-line items as the settings stand (after a start or the settings dialog).
    void ShowLineSettings();
    // At start: the remembered production-line settings into the window and the controller, checked.
    void RestoreLineSettings();
    void LanguageChosen(Language language);
    // The stage that failed in the last update run.
    FailureStage LastFailureStage() const { return failureStage_; }

    // --- for tests and later commands ------------------------------------------------------------------
    TFlashWrRXCont* controller() { return controller_.get(); }
    WriterSettings& settings() { return settings_; }
    ResultSounds* sounds() { return sounds_.get(); }
    QPlainTextEdit* logWidget() { return SPTMemo; }
    LogArea* logArea() { return logArea_.get(); }
    // Menu items, menus (their entry in the parent menu) and the pop-up items, by their names.
    QAction* action(const QString& name) const { return actions_.value(name); }
    QMenu* menu(const QString& name) const { return menus_.value(name); }

    QToolButton* TB_Write;
    QLabel* STTitle;
    QProgressBar* CGauge1;
    QLabel* STAddr;
    QPlainTextEdit* SPTMemo;
    QMenu* PopupMenu1;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    friend class WindowUpdateUi;
    void BuildWindow();
    void BuildMenus();
    void BuildPopupMenu();
    QMenu* AddMenu(QWidget* parent, const char* name, const QString& caption);
    QAction* AddItem(QMenu* menu, const char* name, const QString& caption);
    int RunModal(QDialog& dialog);
    void FormCloseQuery();
    // The port choice, the scan and the readiness check; at start Cancel closes the window.
    void Connect(bool atStart);
    // No reader firmware answered: asks the scanned ports for a boot program and offers re-write mode on
    // the first that answers.
    void OfferReWriteForBootProgram(StartupUi& ui);
    // While one lives, the controller's message boxes go to the debug log instead (a probe over ports that
    // have had their say).
    class MessagesToLog {
      public:
        explicit MessagesToLog(TRXProgAppForm& form) : form_(form) { form_.messagesToLog_ = true; }
        ~MessagesToLog() { form_.messagesToLog_ = false; }
        MessagesToLog(const MessagesToLog&) = delete;
        MessagesToLog& operator=(const MessagesToLog&) = delete;

      private:
        TRXProgAppForm& form_;
    };
    void AddBootMenuItems(QMenu* cmd);
    void AddLanguageMenu(QMenu* file);
    void AddLineMenu(QMenu* file);
    void AddFixedBitRateMenu(QMenu* line);
    // The line menu's fixed rate: automatic off, the rate into the settings and the controller, remembered.
    void FixBitRate(int32_t rate);
    void ApplyFixedBitRate();
    // Asks for the audit trail's file and remembers it.
    void ChooseAuditLogFile();
    QString AuditLogFile() const;  // the file the audit trail goes to
    void AcceptDroppedFiles();
    // True while an update runs: a close is then refused (with a notice) until the outcome is shown, and
    // after that waits for the run's end.
    bool DeferCloseWhileUpdating();
    // Appends the run's line to the audit trail; a file that cannot be written is said in the log.
    void WriteAuditLine(const UpdateOutcome& outcome, const WindowRunFacts& facts);
    // The files the update will write (the audit trail, the EEPROM backup), tried before anything is sent;
    // empty when they can be written, else the log line that says which cannot and why.
    QString OutputPathProblem();
    // An operation (the start-up scan, a menu command) is using the controller and has let events run:
    // a command or a close handled now would pull the controller from under it.
    bool ControllerInUse() const;
    // The close waits for that operation, which is asked to stop at its next safe point.
    void DeferCloseUntilIdle();

    KeySettings keys_;
    WriterSettings settings_;
    SteadyClock clock_;
    std::unique_ptr<MemoLogArea> logArea_;
    std::unique_ptr<ResultSounds> sounds_;
    std::unique_ptr<TFlashWrRXCont> controller_;
    TAboutBox* aboutBox_ = nullptr;
    ModalRunner modalRunner_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QMenu*> menus_;
    bool firstShowDone_ = false;
    bool updateRunning_ = false;
    bool updateCommandEnabled_ = true;
    bool closePending_ = false;
    bool messagesToLog_ = false;
    bool closeRefusalLogged_ = false;  // the refused close is said in the log once per update run
    int processEventsDepth_ = 0;
    // A close asked for while an operation used the controller: tried again once it has returned.
    QTimer* closeRetry_ = nullptr;
    // Shown when a close is refused during an update; it deletes itself when dismissed.
    QPointer<QMessageBox> updateRunningNotice_;
    TConfirm1Dlg* resultWindow_ = nullptr;
    ResultWindowConfirm resultConfirm_;
    FailureStage failureStage_ = FailureStage::None;
};
