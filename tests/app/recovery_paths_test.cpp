// The window's ways out of a failed update: its advice followed to the letter, the look for a module left in
// its boot program, the reconnect command and the remembered port.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

#include "app/last_port.h"
#include "app/remembered_settings.h"
#include "ports/conf_err_dlg.h"
#include "tests/app/sim_window_fixture.h"

namespace {

// Takes the main window through a failed or missed connection and back to a finished update, with
// the simulated module on the other end. A test first puts the simulator into a state, then lets
// the first window, or a second one made by Restart(), connect to it. Dialogs are answered by
// callbacks and flags of the base fixture, which have to be set before the call that opens the
// dialogs, since the connection runs inside that call. Results are read from the window's log, its
// update button and the simulator's own flash.
class RecoveryPathsTest : public SimWindowTest {
  protected:
    RecoveryPathsTest() {
        // This path holds for the whole process, so each test points it at its own temporary
        // directory, and INI user settings written by one test are not found by the next.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
    }

    // The first window's update fails in its erase; the module is left with an incomplete flash.
    void FailTheUpdateInItsErase() {
        // Faults are part of the configuration the simulator is constructed with, so they are set
        // before StartSimulator().
        vk6sim::SimConfig config;
        config.faults.nakErase = 3;
        StartSimulator(config);
        ShowAndConnect();
        form.TB_WriteClick();
        // A fatal assertion needs a function that returns void, and it leaves only this helper,
        // not the test that called it.
        ASSERT_TRUE(LogLines().contains(QStringLiteral("イレース   : NG")))
            << LogLines().join(QLatin1Char('\n')).toStdString();
    }

    // "Restarts the software": the first window goes (and frees the port), a new one starts as main() makes
    // it, answering its dialogs through the test.
    TRXProgAppForm& Restart() {
        form.close();
        second = std::make_unique<TRXProgAppForm>(DefaultKeySettings());
        // The hooks go in before show(), because the start-up connection already opens the port
        // choice through the modal runner.
        second->SetModalRunner([this](QDialog& dialog) { return RunModal(dialog); });
        second->SetResultWindowConfirm([](TConfirm1Dlg&) {});
        second->controller()->Reader().SetSystemPorts(
            [] { return QStringList{QStringLiteral("COM%1").arg(kCom)}; });
        // The fixture shortened this wait for the first window only; the second has settings of
        // its own.
        second->settings().main.resetWaitMs = 20;
        // Has to run before the events are processed, as the start-up connection works from these
        // settings.
        ApplyRememberedSettings(*second);
        second->show();
        QApplication::processEvents();  // the queued start-up connection
        return *second;
    }

    // Takes the window as an argument because after Restart() the log to read is the second
    // window's.
    static QStringList Log(TRXProgAppForm& window) {
        return window.logWidget()->toPlainText().split(QLatin1Char('\n'));
    }

    // The module runs the image the tool holds, as the simulator itself computes it.
    void ExpectUpdated(TRXProgAppForm& window) {
        // Leaving the boot program is not enough: the flash CRC must also equal that of the
        // window's image. The window's controller is asked for it, so call this while the window
        // is still open.
        EXPECT_EQ(sim->mode(), vk6sim::Mode::ReaderFirmware);
        EXPECT_EQ(sim->flashCrc(), window.controller()->ImageCrc());
        EXPECT_TRUE(Log(window).contains(QStringLiteral("アップデートが正常に終了しました。")))
            << Log(window).join(QLatin1Char('\n')).toStdString();
    }

    // Null until Restart(). As a member of this class it is destroyed before the base destructor
    // runs, so the second window is gone before the simulator is stopped.
    std::unique_ptr<TRXProgAppForm> second;

  private:
    QTemporaryDir settingsDir_;
};

// The advice names the window's own controls: ［button］ in the port choice, 「check box」 behind it.
struct AdviceControls {
    QString button;
    QString checkBox;
};
// Returns the controls of the first matching line: a line with ［A］の「B」にチェック gives button A and
// check box B. Without a match both strings are empty, which callers read as "no re-write
// advised". The captures are greedy, so a line should hold one such pair.
AdviceControls ControlsNamedIn(const QStringList& log) {
    static const QRegularExpression named(QStringLiteral("［(.+)］の「(.+)」にチェック"));
    for (const QString& line : log)
        if (const auto match = named.match(line); match.hasMatch())
            return {match.captured(1), match.captured(2)};
    return {};
}

// The labels come from the logged advice instead of being written here, so renaming a control
// without changing the advice fails the test.
TEST_F(RecoveryPathsTest, AFailedEraseFollowedByTheAdviceToTheLetterEndsWithTheModuleUpdated) {
    FailTheUpdateInItsErase();
    const AdviceControls controls = ControlsNamedIn(LogLines());
    ASSERT_FALSE(controls.button.isEmpty()) << LogLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(LogLines().contains(QStringLiteral("ソフトを終了し、R/Wの電源を入れ直してください。")));

    // "R/Wの電源を入れ直して": the flash is incomplete, so the module starts in its boot program.
    sim->powerCycle();
    ASSERT_EQ(sim->mode(), vk6sim::Mode::BootProgram);
    bool buttonFound = false;
    bool boxFound = false;
    // Clicking the named button opens a further dialog, which answerDialog below answers before
    // click() returns.
    answerPortChoice = [&](TOpenCom1Dlg& choice) {
        for (QPushButton* button : choice.findChildren<QPushButton*>())
            if (button->text() == controls.button) {
                buttonFound = true;
                button->click();
            }
        return int(QDialog::Accepted);
    };
    // Matches by label, so a dialog without that check box is simply accepted.
    answerDialog = [&](QDialog& dialog) {
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
            if (box->text() == controls.checkBox) {
                boxFound = true;
                box->setChecked(true);
            }
        return int(QDialog::Accepted);
    };
    // Both answers are used up inside this call; the flags checked next tell whether the controls
    // were really there.
    TRXProgAppForm& restarted = Restart();
    ASSERT_TRUE(buttonFound) << controls.button.toStdString();
    ASSERT_TRUE(boxFound) << controls.checkBox.toStdString();
    EXPECT_TRUE(Log(restarted).contains(
        QStringLiteral("再書き込みモードで、COM%1 のファームのアップデートを実行します。").arg(kCom)));
    restarted.TB_WriteClick();
    ExpectUpdated(restarted);
}

// Calls FailureAdvice() directly, without a simulator. Only from the erase on can the flash be
// left incomplete, so only those stages may send the user to re-write.
TEST_F(RecoveryPathsTest, AnAdviceFromTheEraseOnNamesReWriteAndOneBeforeItDoesNot) {
    for (const FailureStage stage : {FailureStage::Erase, FailureStage::Write, FailureStage::Verify})
        EXPECT_FALSE(ControlsNamedIn(FailureAdvice(stage)).checkBox.isEmpty()) << int(stage);
    for (const FailureStage stage : {FailureStage::None, FailureStage::IdCheck, FailureStage::RomVersion})
        EXPECT_TRUE(ControlsNamedIn(FailureAdvice(stage)).checkBox.isEmpty()) << int(stage);
}

// Restarted without re-write, the window finds the module in its boot program itself and offers re-write.
struct OfferCase {
    // Becomes the ending of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    bool accept;
};
class BootProgramOfferTest : public RecoveryPathsTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(BootProgramOfferTest, TheScanThatFindsNoFirmwareOffersReWriteForTheBootProgramPort) {
    FailTheUpdateInItsErase();
    sim->powerCycle();
    // Set before Restart(), which asks the question while it starts the window.
    acceptQuestions = GetParam().accept;
    TRXProgAppForm& restarted = Restart();
    const QString port = QStringLiteral("COM%1").arg(kCom);
    QStringList questions;
    // The list also holds boxes of the first window, so only those with a No button count. Exactly
    // one means that the failed update asked nothing of that kind itself.
    for (const ShownMessage& shown : messages)
        if (shown.buttons.testFlag(QMessageBox::No)) questions << shown.text;
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.front().contains(port)) << questions.front().toStdString();
    EXPECT_TRUE(Log(restarted).contains(
        QStringLiteral(
            "%1 "
            "のR/Wモジュールはブートプログラムでのみ応答します。ファームウェアの書き込みが完了していません。")
            .arg(port)))
        << Log(restarted).join(QLatin1Char('\n')).toStdString();
    // Declining leaves the module in its boot program, and the window treats it as not found.
    if (!GetParam().accept) {
        EXPECT_FALSE(restarted.TB_Write->isEnabled());
        EXPECT_TRUE(Log(restarted).contains(QStringLiteral("R/Wモジュールが見つかりませんでした。")));
        return;
    }
    ASSERT_TRUE(restarted.TB_Write->isEnabled());
    restarted.TB_WriteClick();
    ExpectUpdated(restarted);
}

// Gives two tests, ending in /Yes and /No.
INSTANTIATE_TEST_SUITE_P(Answers, BootProgramOfferTest,
                         ::testing::Values(OfferCase{"Yes", true}, OfferCase{"No", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecoveryPathsTest, ReconnectFindsAReaderPluggedInLateAndEnablesTheUpdate) {
    form.controller()->Reader().SetSystemPorts([] { return QStringList{QStringLiteral("COM%1").arg(kCom)}; });
    form.show();
    QApplication::processEvents();  // the start-up scan: nothing is plugged in
    ASSERT_FALSE(form.TB_Write->isEnabled());
    messages.clear();

    StartSimulator();
    // Goes through the menu action rather than ReconnectClick(), so the menu's wiring is tested
    // too.
    form.action(QStringLiteral("MnReconnect"))->trigger();
    // One choice at start-up and one for the reconnect.
    EXPECT_EQ(portChoicesShown, 2);
    EXPECT_TRUE(form.controller()->ReaderReady());
    EXPECT_TRUE(form.TB_Write->isEnabled());
    EXPECT_TRUE(FarmEnabled());
    EXPECT_EQ(form.action(QStringLiteral("MnReconnect"))->shortcut(), QKeySequence(Qt::Key_F5));
    form.TB_WriteClick();
    ExpectUpdated(form);
}

TEST_F(RecoveryPathsTest, ReconnectAfterAFailedEraseOffersReWriteWithoutARestart) {
    FailTheUpdateInItsErase();
    // The failed update itself greyed the button, so finding it enabled below is the reconnect's
    // doing.
    ASSERT_FALSE(form.TB_Write->isEnabled());
    sim->powerCycle();
    acceptQuestions = true;
    form.ReconnectClick();
    ASSERT_TRUE(form.TB_Write->isEnabled()) << LogLines().join(QLatin1Char('\n')).toStdString();
    form.TB_WriteClick();
    ExpectUpdated(form);
}

TEST_F(RecoveryPathsTest, ReconnectCancelledLeavesTheWindowOpenAndAsItWas) {
    StartSimulator();
    ShowAndConnect();
    // Replaced only after ShowAndConnect(), so the start-up choice is accepted and just the
    // reconnect's is cancelled.
    answerPortChoice = [](TOpenCom1Dlg&) { return int(QDialog::Rejected); };
    form.ReconnectClick();
    QApplication::processEvents();  // a close would be queued
    // Cancelling the port choice at start-up closes the window; cancelling it here must not.
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.TB_Write->isEnabled());
}

TEST_F(RecoveryPathsTest, ThePortTheReaderAnsweredOnIsPreselectedAtTheNextStart) {
    StartSimulator();
    // COM1 comes first in the list, as it does on most machines.
    form.controller()->Reader().SetSystemPorts([] {
        return QStringList{QStringLiteral("COM1"), QStringLiteral("COM%1").arg(kCom)};
    });
    answerPortChoice = [](TOpenCom1Dlg& choice) {
        // Row 0 is COM1, row 1 is COM23, the simulator's port.
        choice.LBComPort->setCurrentRow(1);
        return int(QDialog::Accepted);
    };
    form.show();
    QApplication::processEvents();
    ASSERT_TRUE(form.controller()->ReaderReady());
    EXPECT_EQ(RememberedPort(), kCom);

    QString preselected;
    bool listHasFocus = false;
    answerPortChoice = [&](TOpenCom1Dlg& choice) {
        preselected = choice.LBComPort->currentItem() ? choice.LBComPort->currentItem()->text() : QString();
        // The re-write setting leaves the focus on the list, on the same port.
        choice.show();
        // Opens the re-write dialog and returns once answerDialog has ticked its box, so the focus
        // and the selected row are read after that dialog has gone.
        choice.MnBtErr->click();
        listHasFocus = choice.focusWidget() == choice.LBComPort;
        EXPECT_EQ(choice.LBComPort->currentItem()->text(), preselected);
        return int(QDialog::Accepted);
    };
    answerDialog = [](QDialog& dialog) {
        if (auto* rewrite = dynamic_cast<TConfErrDlg*>(&dialog)) rewrite->CBReWrite->setChecked(true);
        return int(QDialog::Accepted);
    };
    form.close();
    // Restart() is not used because it lists COM23 alone, which would be selected even if nothing
    // had been remembered.
    TRXProgAppForm next(DefaultKeySettings());
    next.SetModalRunner([this](QDialog& dialog) { return RunModal(dialog); });
    next.controller()->Reader().SetSystemPorts([] {
        return QStringList{QStringLiteral("COM1"), QStringLiteral("COM%1").arg(kCom)};
    });
    ApplyRememberedSettings(next);
    next.show();
    QApplication::processEvents();
    // COM23 is the second entry, so a list that merely started at its first row would show COM1
    // here.
    EXPECT_EQ(preselected, QStringLiteral("COM%1").arg(kCom));
    EXPECT_TRUE(listHasFocus);
    EXPECT_EQ(next.settings().block.portNumber, kCom);
    EXPECT_TRUE(Log(next).contains(
        QStringLiteral("再書き込みモードで、COM%1 のファームのアップデートを実行します。").arg(kCom)));
}

}  // namespace
