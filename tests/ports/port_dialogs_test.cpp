// The port dialogs and the scan progress window, offscreen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "ports/conf_err_dlg.h"
#include "ports/device_manager.h"
#include "ports/guage1_dlg.h"
#include "ports/open_com1_dlg.h"
#include "ports/port_set_dlg.h"
#include "ports/widget_startup_ui.h"
#include "tests/support/controller_fixture.h"
#include "writer/port/port_names.h"

namespace {

// Drives the port choice, the port setting, the re-write setting, the device list and the progress
// window without a user. Dialogs are filled from a fixed request or bound to a scripted
// controller, then operated by simulated mouse and key events or by calling their click handlers.
// Nested modal dialogs go through a runner function that the test supplies, which edits the
// widgets and returns the dialog code. Tests that need COM names point an environment variable at
// a temporary directory of links and put the old value back afterwards.
PortChoiceRequest StartupRequest() {
    PortChoiceRequest r;
    r.caption = QStringLiteral("シリアルポートのオープン");
    r.ports = QStringList{QStringLiteral("COM1"), QStringLiteral("COM10"), QStringLiteral("COM2")};
    // Indexes count in this order, which Fill keeps: 1 is COM10 and 2 is COM2. A numeric sort
    // would swap those two and break the expected selections.
    r.preselected = 1;
    r.writeSpeeds = QStringList{QStringLiteral("9600bps"), QStringLiteral("19.2kbps"),
                                QStringLiteral("38.4kbps"), QStringLiteral("115.2kbps")};
    // One past the last of the four entries, whose indexes are 0 to 3, so Fill has to leave the
    // drop-down without a selection.
    r.writeSpeedIndex = 4;
    r.speedItem = 2;
    return r;
}

// The event goes straight to the widget passed in, so a list must be given by its viewport, where
// item views take their mouse input.
void DoubleClick(QWidget* widget, Qt::KeyboardModifiers modifiers, QPoint at = QPoint(5, 5)) {
    QTest::mouseDClick(widget, Qt::LeftButton, modifiers, at);
}

TEST(OpenCom1Dlg, ControlsAsDesignedAndFilledByTheStartup) {
    TOpenCom1Dlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ダイアログ"));
    // isHidden reports an explicit hide even before the dialog is shown; isVisible would be false
    // for every child at this point and prove nothing.
    EXPECT_TRUE(dialog.RGComSpeed->isHidden());
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("COMポート"));
    EXPECT_EQ(dialog.CBAutoCheck->text(), QStringLiteral("Auto Check"));
    EXPECT_EQ(dialog.Button1->text(), QStringLiteral("ポートの確認..."));
    EXPECT_EQ(dialog.MnBtErr->text(), QStringLiteral("再書込み設定..."));
    EXPECT_EQ(dialog.StaticText1->text(), QStringLiteral("書込スピード"));
    EXPECT_EQ(dialog.OKBtn->text(), QStringLiteral("Open"));
    EXPECT_TRUE(dialog.OKBtn->isDefault());
    EXPECT_EQ(dialog.CancelBtn->text(), QStringLiteral("キャンセル"));

    dialog.Fill(StartupRequest());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("シリアルポートのオープン"));
    EXPECT_EQ(dialog.STComPort->text(), QStringLiteral("COM10"));
    EXPECT_EQ(dialog.LBComPort->count(), 3);
    EXPECT_EQ(dialog.LBComPort->item(2)->text(), QStringLiteral("COM2"));
    EXPECT_EQ(dialog.CB_WrSpeed->count(), 4);
    EXPECT_EQ(dialog.CB_WrSpeed->currentIndex(), -1) << "index 4 selects nothing";
    // These checks mean something only after show(), since a child of a window that is not shown
    // is never visible.
    EXPECT_FALSE(dialog.CB_WrSpeed->isVisible());
    EXPECT_FALSE(dialog.StaticText1->isVisible());
    EXPECT_FALSE(dialog.RGComSpeed->isVisible());

    const PortChoiceResult result = dialog.Result(QDialog::Accepted);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.selected, 1);
    // The speed item returns as the request gave it, although its group stays invisible and no
    // user could have changed it.
    EXPECT_EQ(result.speedItem, 2);
    EXPECT_FALSE(result.autoCheck);
    EXPECT_FALSE(dialog.Result(QDialog::Rejected).ok);
}

TEST(OpenCom1Dlg, ClickingAnEntryShowsItInTheSelectedPortField) {
    TOpenCom1Dlg dialog;
    dialog.Fill(StartupRequest());
    dialog.show();
    QListWidget* list = dialog.LBComPort;
    // visualItemRect answers in viewport coordinates, so the click must go to the viewport for the
    // centre of row 2 to be hit.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(dialog.STComPort->text(), QStringLiteral("COM2"));
    EXPECT_EQ(dialog.Result(QDialog::Accepted).selected, 2);
}

TEST(OpenCom1Dlg, CtrlDoubleClickTogglesTheWriteSpeedDropDown) {
    TOpenCom1Dlg dialog;
    dialog.Fill(StartupRequest());
    dialog.show();
    // Both targets share one dialog. A plain double-click must leave the drop-down as it is,
    // hidden or shown, and Ctrl flips it; two Ctrl double-clicks per round bring it back to
    // hidden, which is the state the second target starts from.
    for (QWidget* target :
         {static_cast<QWidget*>(dialog.LBComPort->viewport()), static_cast<QWidget*>(&dialog)}) {
        DoubleClick(target, Qt::NoModifier);
        EXPECT_FALSE(dialog.StaticText1->isVisible());
        EXPECT_FALSE(dialog.CB_WrSpeed->isVisible());
        DoubleClick(target, Qt::ControlModifier);
        EXPECT_TRUE(dialog.StaticText1->isVisible());
        EXPECT_TRUE(dialog.CB_WrSpeed->isVisible());
        DoubleClick(target, Qt::NoModifier);
        EXPECT_TRUE(dialog.CB_WrSpeed->isVisible());
        DoubleClick(target, Qt::ControlModifier);
        EXPECT_FALSE(dialog.StaticText1->isVisible());
        EXPECT_FALSE(dialog.CB_WrSpeed->isVisible());
        EXPECT_TRUE(dialog.isVisible()) << "a double-click never closes the dialog";
    }
}

TEST(OpenCom1Dlg, ReWriteSettingSwitchesCaptionAndAutoCheck) {
    TOpenCom1Dlg dialog;
    dialog.Fill(StartupRequest());
    dialog.CBAutoCheck->setChecked(true);
    // Plays the user in the nested dialog: sets the tick, then leaves by OK or Cancel. The runner
    // copies tick and ok because it is stored in the dialog and called later from MnBtErrClick.
    const auto answer = [&](bool tick, bool ok) {
        dialog.SetModalRunner([=](QDialog& d) {
            auto* conf = dynamic_cast<TConfErrDlg*>(&d);
            EXPECT_NE(conf, nullptr);
            // The EXPECT above records the failure but does not stop the lambda, so a dialog of
            // another type has to leave here before conf is used.
            if (conf == nullptr) return int(QDialog::Rejected);
            conf->CBReWrite->setChecked(tick);
            return int(ok ? QDialog::Accepted : QDialog::Rejected);
        });
        dialog.MnBtErrClick();
    };
    answer(true, false);  // キャンセル
    EXPECT_FALSE(dialog.ReWriteMode());
    EXPECT_TRUE(dialog.CBAutoCheck->isChecked());
    EXPECT_TRUE(dialog.CBAutoCheck->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("シリアルポートのオープン"));

    answer(true, true);  // 設定
    // Re-write mode and the automatic check exclude each other: entering the mode clears the tick
    // set at the start and disables the box.
    EXPECT_TRUE(dialog.ReWriteMode());
    EXPECT_FALSE(dialog.CBAutoCheck->isChecked());
    EXPECT_FALSE(dialog.CBAutoCheck->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("シリアルポートのオープン［再書込みモード］"));
    EXPECT_TRUE(dialog.Result(QDialog::Accepted).reWriteMode);

    // The tick is read before the runner changes it, which shows that the setting dialog opens
    // with the mode currently in force rather than with an empty box.
    bool tickedWhenShown = false;
    dialog.SetModalRunner([&](QDialog& d) {
        auto* conf = dynamic_cast<TConfErrDlg*>(&d);
        tickedWhenShown = conf->CBReWrite->isChecked();
        conf->CBReWrite->setChecked(false);
        return int(QDialog::Accepted);
    });
    dialog.MnBtErrClick();
    EXPECT_TRUE(tickedWhenShown);
    EXPECT_FALSE(dialog.ReWriteMode());
    EXPECT_TRUE(dialog.CBAutoCheck->isEnabled());
    // Leaving the mode enables the box again but does not bring back the tick that entering it
    // removed.
    EXPECT_FALSE(dialog.CBAutoCheck->isChecked());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("シリアルポートのオープン"));
}

// Enter presses the default button even when a side button used last still has the focus.
TEST(OpenCom1Dlg, EnterOpensAfterTheSideButtonsWereUsed) {
    for (const bool settingCancelled : {false, true}) {
        SCOPED_TRACE(settingCancelled ? "setting cancelled" : "setting applied");
        TOpenCom1Dlg dialog;
        dialog.Fill(StartupRequest());
        int settingsShown = 0;
        // Counts how often the setting dialog is run, so that a second opening caused by Enter
        // shows up as 2.
        dialog.SetModalRunner([&](QDialog&) {
            ++settingsShown;
            return int(settingCancelled ? QDialog::Rejected : QDialog::Accepted);
        });
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // A click leaves the focus on the button.
        dialog.MnBtErr->setFocus();
        QTest::mouseClick(dialog.MnBtErr, Qt::LeftButton);
        ASSERT_EQ(settingsShown, 1);
        // Push buttons inside a QDialog have autoDefault set unless it is turned off, and such a
        // button takes Enter while it has the focus. The count stays at 1 only if the side button
        // gives that up and the key reaches the default button.
        QTest::keyClick(dialog.MnBtErr, Qt::Key_Return);
        EXPECT_EQ(settingsShown, 1) << "Enter reopened the re-write setting";
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(PortSetDlg, EnterSetsAfterThePortCheckWasUsed) {
    TPortSetDlg dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.BTCheckPort->setFocus();
    QTest::keyClick(dialog.BTCheckPort, Qt::Key_Return);
    // An accepted result means Enter reached the OK button although the focus was on the port
    // check.
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.findChild<SerialDeviceListDlg*>(), nullptr) << "Enter opened the port check again";
}

TEST(ConfErrDlg, CaptionCheckBoxAndNineAdviceLines) {
    TConfErrDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("書き込みエラー時の設定"));
    EXPECT_EQ(dialog.CBReWrite->text(), QStringLiteral("再書き込みを行う"));
    EXPECT_EQ(dialog.OKBtn->text(), QStringLiteral("設定"));
    EXPECT_EQ(dialog.CancelBtn->text(), QStringLiteral("キャンセル"));
    // The split keeps the blank line as an entry: four lines, one empty, four lines. The two
    // blocks differ in the tick, which is to be set after a failed write but left off after a
    // failed verify.
    EXPECT_EQ(
        dialog.Memo1->toPlainText().split(QLatin1Char('\n')),
        (QStringList{QStringLiteral("書き込みに失敗した場合"),
                     QStringLiteral("　・上のチェックボックスにチェックをいれる"),
                     QStringLiteral("　・R/Wの電源を入れ直す"), QStringLiteral("　・再度書き込みを行う"),
                     QString(), QStringLiteral("ベリファイに失敗した場合"),
                     QStringLiteral("　・上のチェックボックスにチェックをいれない"),
                     QStringLiteral("　・R/Wの電源を入れ直す"), QStringLiteral("　・再度書き込みを行う")}));
}

TEST(Guage1Dlg, CancelClearsKeepGoingAndShowingSetsIt) {
    TGuage1Dlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("変換実行中"));
    EXPECT_EQ(dialog.Button1->text(), QStringLiteral("&Cancel"));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    dialog.show();
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    EXPECT_FALSE(dialog.KeepGoing);
    // KeepGoing is raised by showing the dialog, not just by constructing it. Without that, a
    // dialog used again after a cancel would report the next run as cancelled from the start.
    dialog.hide();
    dialog.show();
    EXPECT_TRUE(dialog.KeepGoing);
}

TEST(WidgetStartupUi, ProgressWindowOfTheScan) {
    QStringList status;
    // The hooks are filled by position: the first is the main window, the second takes a text, the
    // fourth runs a dialog and the fifth lets Qt process events. Hooks a test does not need are
    // null.
    WidgetStartupUi ui(MainWindowHooks{nullptr, [&](const QString& t) { status.append(t); }, nullptr, nullptr,
                                       [] { QCoreApplication::processEvents(); }});
    ui.OpenProgress(QStringLiteral("しばらくお待ちください"),
                    QStringLiteral("------- Check VK6 R/W ----------"));
    TGuage1Dlg* progress = ui.Progress();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_TRUE(progress->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("しばらくお待ちください"));
    EXPECT_EQ(progress->Label1->text(), QStringLiteral("------- Check VK6 R/W ----------"));
    // The scan uses the same dialog class as the conversion, reduced to its label: the button, the
    // panel and the bar stay out of sight.
    EXPECT_FALSE(progress->Button1->isVisible());
    EXPECT_FALSE(progress->Panel2->isVisible());
    EXPECT_FALSE(progress->ProgressBar1->isVisible());
    ui.SetProgressText(QStringLiteral("Check PORT:3 19.2kbps"));
    EXPECT_EQ(progress->Label1->text(), QStringLiteral("Check PORT:3 19.2kbps"));
    // Progress() gives null from here on, so the pointer taken above must not be used any further.
    ui.CloseProgress();
    EXPECT_EQ(ui.Progress(), nullptr);
}

TEST(WidgetStartupUi, PortChoiceRoundTripAndCancelClosesTheMainWindowLater) {
    QWidget main;
    main.show();
    WidgetStartupUi ui(MainWindowHooks{&main, nullptr, nullptr,
                                       [](QDialog& d) {
                                           auto* choice = dynamic_cast<TOpenCom1Dlg*>(&d);
                                           if (choice == nullptr) return int(QDialog::Rejected);
                                           // Row 2 differs from the preselected row 1, so the
                                           // result below can only come from the choice made in
                                           // the dialog and not from the request.
                                           choice->LBComPort->setCurrentRow(2);
                                           choice->CBAutoCheck->setChecked(true);
                                           return int(QDialog::Accepted);
                                       },
                                       nullptr});
    const PortChoiceResult result = ui.ChoosePort(StartupRequest());
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.selected, 2);
    EXPECT_TRUE(result.autoCheck);
    EXPECT_EQ(result.speedItem, 2);

    ui.CloseMainWindow();
    EXPECT_TRUE(main.isVisible()) << "closed only once the caller is back in the event loop";
    // Delivers the queued close. CloseMainWindow itself returns with the window still open, so a
    // caller can finish its work first.
    QCoreApplication::processEvents();
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(ui.MainWindowClosing());
}

// --- COM port setting -----------------------------------------------------------------------------------

struct PortSetting {
    // Makes COM3 and COM4 links to /dev/null in a private directory and points the variable at it.
    // The system list names COM4 first, so a dialog showing COM3 first is not just repeating that
    // list. The old value has to be read before it is overwritten.
    PortSetting() {
        for (const char* name : {"COM3", "COM4"})
            QFile::link(QStringLiteral("/dev/null"), dir.filePath(QString::fromLatin1(name)));
        previous = qgetenv(kComDirVar);
        qputenv(kComDirVar, dir.path().toLocal8Bit());
        s.controller->Reader().SetSystemPorts([] {
            return QStringList{QStringLiteral("COM4"), QStringLiteral("COM3")};
        });
    }
    // The body of a destructor runs before the members are destroyed, so the variable no longer
    // names the directory when QTemporaryDir removes it.
    ~PortSetting() { qputenv(kComDirVar, previous); }
    // The returned function captures this and must not outlive the PortSetting; each call adds one
    // text and its force flag to lines.
    MainLogFn Log() {
        return [this](const QString& text, bool force) { lines.push_back({text, force}); };
    }
    // Declared before the controller and so destroyed after it, which keeps the links in place for
    // as long as a port may be open.
    QTemporaryDir dir;
    QByteArray previous;
    ScriptedController s;
    std::vector<std::pair<QString, bool>> lines;
};

TEST(PortSetDlg, ListsThePortsAndPreselectsTheCurrentOne) {
    // Port 3 is in the list and gets preselected. Port 7 opens as well but is not listed, so the
    // box has to show an empty text instead of some other port.
    for (const int current : {3, 7}) {
        PortSetting t;
        ASSERT_EQ(t.s.controller->OpenPort(static_cast<uint8_t>(current)), 1);
        TPortSetDlg dialog;
        dialog.Bind(*t.s.controller);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("COMポートの設定"));
        EXPECT_EQ(dialog.BTCheckPort->text(), QStringLiteral("ポートの確認..."));
        EXPECT_EQ(dialog.OKBtn->text(), QStringLiteral("設定"));
        ASSERT_EQ(dialog.ComComboBox1->count(), 2);
        EXPECT_EQ(dialog.ComComboBox1->itemText(0), QStringLiteral("COM3"));
        EXPECT_EQ(dialog.ComComboBox1->currentText(), current == 3 ? QStringLiteral("COM3") : QString());
    }
}

TEST(PortSetDlg, OkWithAnotherPortMovesTheMainWindowsPortNumber) {
    const struct {
        const char* name;
        const char* chosen;
        bool busy;
        bool ok;  // the dialog's button
        int portAfter;
        QString line;
    } cases[] = {
        {"same port", "COM3", false, true, 3, {}},
        {"another port", "COM4", false, true, 4, QStringLiteral("Open COM4 : OK")},
        {"another port in use", "COM4", true, true, 3, QStringLiteral("Open COM4 : NG")},
        {"cancel", "COM4", false, false, 3, {}},
    };
    for (const auto& c : cases) {
        PortSetting t;
        // The settings and the controller's copy both start at port 3. The two are checked
        // separately below, because a successful change has to reach both and a failed one
        // neither.
        t.s.settings.block.portNumber = 3;
        t.s.settings.block.speed = 38400;
        t.s.controller->CopyBlock(t.s.settings.block);
        ASSERT_EQ(t.s.controller->OpenPort(3), 1);
        // Set only after COM3 is open, so that just the change to the chosen port meets a busy
        // device.
        if (c.busy) t.s.port->busyDevices = QStringList{t.dir.filePath(QString::fromLatin1(c.chosen))};
        RunPortSetDialog(nullptr, *t.s.controller, t.s.settings, t.Log(), [&](QDialog& d) {
            auto* dialog = dynamic_cast<TPortSetDlg*>(&d);
            dialog->ComComboBox1->setCurrentText(QString::fromLatin1(c.chosen));
            return int(c.ok ? QDialog::Accepted : QDialog::Rejected);
        });
        EXPECT_EQ(t.s.settings.block.portNumber, c.portAfter) << c.name;
        EXPECT_EQ(t.s.controller->Block().portNumber, c.portAfter) << c.name;
        // An empty expectation covers the same port and the cancel: neither may log an attempt to
        // open anything.
        if (c.line.isEmpty()) {
            EXPECT_TRUE(t.lines.empty()) << c.name;
        } else {
            ASSERT_EQ(t.lines.size(), 1u) << c.name;
            EXPECT_EQ(t.lines[0].first, c.line) << c.name;
            EXPECT_FALSE(t.lines[0].second) << c.name << ": shown only with the debug display";
        }
        // Only the failed opening raises a message to the user; success is left to the log line.
        EXPECT_EQ(t.s.host.messages.size(), c.busy ? 1u : 0u) << c.name;
    }
}

TEST(DeviceManager, ListsTheComLinksWithTheirDevices) {
    QTemporaryDir dir;
    QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("COM42")));
    const QByteArray previous = qgetenv(kComDirVar);
    qputenv(kComDirVar, dir.path().toLocal8Bit());
    TOpenCom1Dlg dialog;
    dialog.show();
    // The handler returns while the list is still showing, so the list is not modal here; it is
    // found as a child of the port choice.
    dialog.Button1Click();
    auto* list = dialog.findChild<SerialDeviceListDlg*>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(dialog.isVisible()) << "the port choice stays open";
    // The machine's own serial devices may follow the link. Only the first row is therefore fixed,
    // and the others just have to be paths below /dev/.
    ASSERT_GE(list->Table->rowCount(), 1);
    EXPECT_EQ(list->Table->item(0, 0)->text(), QStringLiteral("/dev/null"));
    EXPECT_EQ(list->Table->item(0, 1)->text(), QStringLiteral("COM42"));
    for (int r = 1; r < list->Table->rowCount(); ++r)
        EXPECT_TRUE(list->Table->item(r, 0)->text().startsWith(QStringLiteral("/dev/"))) << r;
    qputenv(kComDirVar, previous);
}

// Two rows named COM1 say which device the tool opens (the link) and which one the link hides.
TEST(DeviceManager, ALinkAndTheSystemDeviceOfTheSameNameAreToldApart) {
    const auto link = [](const char* com, const char* linkPath, const char* device) {
        SerialDeviceRow row;
        row.comName = QString::fromLatin1(com);
        row.linkPath = QString::fromLatin1(linkPath);
        row.path = QString::fromLatin1(device);
        return row;
    };
    // Leaves linkPath empty, which is what sets a system device apart from a link.
    const auto system = [](const char* com, const char* device) {
        SerialDeviceRow row;
        row.comName = QString::fromLatin1(com);
        row.path = QString::fromLatin1(device);
        return row;
    };
    std::vector<SerialDeviceRow> rows{
        link("COM1", "/tmp/vk6com/COM1", "/dev/pts/4"), link("COM3", "/tmp/vk6com/COM3", "/dev/pts/5"),
        system("COM1", "/dev/ttyS0"), system("COM2", "/dev/ttyS1"), system("", "/dev/ttyXR0")};
    // Rewrites comName in the rows themselves, so the names are collected only after this call.
    MarkHiddenComNames(&rows);
    QStringList names;
    for (const SerialDeviceRow& row : rows) names << row.comName;
    // COM1 exists as a link and as a system device, so both rows gain a path, and the system one
    // also says that the link takes priority. COM3 and COM2 occur once and stay as they were, and
    // the row without a name stays empty.
    EXPECT_EQ(names, (QStringList{"COM1 (/tmp/vk6com/COM1)", "COM3", "COM1 (/dev/ttyS0、リンクが優先)",
                                  "COM2", ""}));
}

}  // namespace
