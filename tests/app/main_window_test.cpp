// The main window: creation, menus, log rule, caption, update command, About box and closing.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <map>

#include "app/about_box.h"
#include "app/sound_player.h"
#include "app/sounds.h"
#include "generated/vk6_version.h"
#include "tests/app/main_window_fixture.h"
#include "writer/log_area.h"

namespace {

// Checks the main window through its widgets, actions and log calls, comparing what they hold with
// fixed expectations. The fixture tests work on a window built with default settings; dialogs it
// opens come back to the fixture, which records message boxes in `messages` and hands other
// dialogs to `answerDialog`, so a test sets that answer before it triggers the command. The
// fixture does not show the window: tests that depend on visibility, geometry or the first showing
// call show() and then let events run. Expected Japanese texts are compared exactly, so a changed
// caption or message has to be changed here too.
const QString kCaption = QStringLiteral("VK6 ファームウェアアップデート");

// Turns a menu's actions into their object names in display order, with "-" for a separator, so
// one list comparison catches a missing, extra or moved item as well as a misplaced separator.
QStringList ActionNames(const QList<QAction*>& actions) {
    QStringList names;
    for (const QAction* action : actions)
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    return names;
}

}  // namespace

TEST_F(MainWindowTest, CreationHidesMaintenanceMenusAndAddressAndZeroesGauge) {
    // The action's own visibility flag can be read before the window is shown, unlike the widget
    // checks further down.
    EXPECT_FALSE(form.menu("MnCmd")->menuAction()->isVisible());
    EXPECT_FALSE(form.menu("MnConfig")->menuAction()->isVisible());
    EXPECT_TRUE(form.menu("File1")->menuAction()->isVisible());
    EXPECT_EQ(form.CGauge1->value(), 0);
    EXPECT_EQ(form.CGauge1->minimum(), 0);
    EXPECT_EQ(form.CGauge1->maximum(), 100);
    EXPECT_TRUE(form.SPTMemo->isReadOnly());
    EXPECT_TRUE(form.TB_Write->isEnabled());

    // A widget counts as visible only once its window is shown, so without show() the check that
    // STAddr is hidden would pass whatever its state.
    form.show();
    QApplication::processEvents();
    EXPECT_FALSE(form.STAddr->isVisible());
    EXPECT_TRUE(form.TB_Write->isVisible());
}

TEST_F(MainWindowTest, CreationHandsDefaultsSwitchesAndEmbeddedImageToController) {
    TFlashWrRXCont* controller = form.controller();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(form.settings().block, SerialTargetBlock{});
    EXPECT_EQ(form.settings().main, MainWindowSettings{});
    EXPECT_EQ(controller->Block(), SerialTargetBlock{});
    // The expected map is computed by the same function for the default processor, so this checks
    // which arguments creation chose, not the contents of the map.
    EXPECT_EQ(controller->Map(), TargetMapFor(cpu_kind::kRX231, 11));
    // The controller is created with its logs on; the window's switches (all off) replace them.
    EXPECT_FALSE(controller->Log().DebugDisplay());
    EXPECT_FALSE(controller->Log().TransmitLog());
    EXPECT_FALSE(controller->Log().ReceiveLog());
    EXPECT_FALSE(controller->ReaderReady());

    QFile resource(QStringLiteral(":/vk6/HexData1.bin"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray image = resource.readAll();
    // 262144 bytes are 256 KiB. The size is asserted first so that a truncated resource fails here
    // and not as a difference in content.
    ASSERT_EQ(image.size(), 262144);
    ASSERT_TRUE(controller->Image().Present());
    // std::equal below takes its length from the controller's image alone; equal sizes keep it
    // from reading past the end of the resource's bytes.
    ASSERT_EQ(controller->Image().Bytes().size(), static_cast<size_t>(image.size()));
    EXPECT_TRUE(std::equal(controller->Image().MutableBytes().begin(),
                           controller->Image().MutableBytes().end(),
                           reinterpret_cast<const uint8_t*>(image.constData())));
}

TEST_F(MainWindowTest, SoundsComeFromTheEmbeddedWaveResources) {
    const ResultSounds* sounds = form.sounds();
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->Ok()->Resource(), QStringLiteral(":/vk6/Sound_ring5.wav"));
    EXPECT_EQ(sounds->Ng()->Resource(), QStringLiteral(":/vk6/Sound_alarm1.wav"));
    for (const char* path : {":/vk6/Sound_ring5.wav", ":/vk6/Sound_alarm1.wav"}) {
        QFile wave(QString::fromLatin1(path));
        ASSERT_TRUE(wave.open(QIODevice::ReadOnly)) << path;
        // A wave file opens with "RIFF", a four-byte length and "WAVE": the first 12 bytes
        // therefore start with one word and end with the other, and the length between them is
        // left unchecked.
        const QByteArray header = wave.read(12);
        EXPECT_TRUE(header.startsWith("RIFF") && header.endsWith("WAVE")) << path;
    }
    // Both flags must be down before the first Play call, or the later checks would not show which
    // call raised them.
    EXPECT_FALSE(sounds->Ok()->Started());
    EXPECT_FALSE(sounds->Ng()->Started());
    // Each sound sets its own clip going, without an audio device too, and neither blocks nor fails.
    form.PlayOkSound();
    EXPECT_TRUE(sounds->Ok()->Started());
    // The other clip is still unstarted here, which tells two separate players from one flag
    // shared by both sounds.
    EXPECT_FALSE(sounds->Ng()->Started());
    form.PlayNgSound();
    EXPECT_TRUE(sounds->Ng()->Started());
}

// A clip the resources do not hold never counts as started, and playing it neither blocks nor fails.
TEST(SoundPlayer, AClipThatIsNotThereNeverStarts) {
    // The player is made and keeps its path even when the resource is missing, so a caller learns
    // of the missing clip from Started(), not from a null pointer.
    const std::unique_ptr<SoundPlayer> player = MakeSoundPlayer(QStringLiteral(":/vk6/no_such_sound.wav"));
    EXPECT_EQ(player->Resource(), QStringLiteral(":/vk6/no_such_sound.wav"));
    player->Play();
    EXPECT_FALSE(player->Started());
}

// --- menus ---------------------------------------------------------------------------------------------

TEST_F(MainWindowTest, MenusHoldEveryItemInOrderWithSeparators) {
    // Keys are object names of menus and values their entries in order. A submenu appears twice:
    // as an entry of its parent and as a key with its own items, as OpenClose1 does under
    // MnConfig. The map's own sorting does not matter, since each menu is compared by itself.
    const std::map<QString, QStringList> layout = {
        {"MainMenu1", {"File1", "MnCmd", "MnConfig", "MnFarm", "Help1"}},
        {"File1", {"MnReconnect", "-", "MnLanguage", "MnLine", "-", "FileExitItem"}},
        {"MnCmd",
         {"MnReadSts",
          "MnVer1",
          "MnErase",
          "MnClrSts",
          "MnSetProgMode",
          "MnSetReStart",
          "MnCRC1",
          "MnBitRate",
          "MnSupportDevice",
          "MnDeviceSelect",
          "MnClockInfo",
          "MnSelectClockMode",
          "MnTeibaiInfo",
          "MnGetClockInfo",
          "MnSelectBitRate",
          "MnBootAreaInfo",
          "MnUserAreaInfo",
          "MnDataAreaChk",
          "MnDataAreaInfo",
          "MnEraseBlockInfo",
          "MnWriteSizeinfo",
          "MnEraseStatusSet",
          "MnBootProgInfo",
          "MnSelUSerArea",
          "MnSelUserBootArea",
          "MnWrite256Bytes",
          "MnSelErase",
          "MnBlockErase",
          "MnMemRead",
          "MnUserAreaBlankCheck",
          "MnUserBootBlankCheck",
          "MnUserBootSumCheck",
          "MnUserAreaSumCheck",
          "MnDataSumCheck",
          "MnReadLockBitStatus",
          "MnProgLockBit",
          "MnEnLockBit",
          "MnDisaLockBit",
          "MnIDCheck",
          "MnRX210_IDCheck",
          "MnCmdCheck"}},
        {"MnConfig",
         {"MnSetConfig", "MnSetCOMPort", "-", "OpenClose1", "Rom1", "Boot1", "MnInit", "MngetInitData",
          "mnSetFactInit", "-", "MnGetPower"}},
        {"OpenClose1", {"Open1", "Clsoe1"}},
        {"MnLanguage", {"MnLangJa", "MnLangEn"}},
        {"MnLine",
         {"MnSkipIfCurrent", "MnVerifyReadback", "MnAutoBitRate", "MnFixedBitRate", "MnProveFixedBitRate",
          "MnAuditLog", "MnAuditLogFile"}},
        {"MnFixedBitRate",
         {"MnBitRate1000000", "MnBitRate500000", "MnBitRate250000", "MnBitRate115200", "MnBitRate57600",
          "MnBitRate38400", "MnBitRate19200", "MnBitRate9600"}},
        {"MnFarm", {"N2"}},
        {"Help1", {"HelpAboutItem"}},
        {"PopupMenu1", {"MnCopy", "MnSaveLog", "-", "MnClear", "-", "MnProgram"}},
    };
    for (const auto& [parent, names] : layout) {
        // MainMenu1 is the menu bar and not a menu, so its entries come from menuBar(); the other
        // keys are looked up with menu().
        const QList<QAction*> actions =
            parent == "MainMenu1" ? form.menuBar()->actions() : form.menu(parent)->actions();
        EXPECT_EQ(ActionNames(actions), names) << parent.toStdString();
    }
}

TEST_F(MainWindowTest, MenuItemsHaveTheirCaptionsShortcutsAndVisibility) {
    // An empty `shortcut` means that the action must have none, and `visible` is the action's own
    // flag, not whether a user can reach it: MnReadSts is expected visible although its menu MnCmd
    // is hidden.
    struct Item {
        const char* name;
        const char* caption;
        const char* shortcut;
        bool visible;
    };
    const Item items[] = {
        {"File1", "ファイル(&F)", "", true},
        {"MnReconnect", "再接続(&R)...", "F5", true},
        {"FileExitItem", "終了(&X)", "", true},
        {"MnCmd", "コマンド", "", false},
        {"MnReadSts", "ステータスリード", "", true},
        {"MnVer1", "バージョン情報", "", true},
        {"MnErase", "全イレーズ", "", true},
        {"MnClrSts", "ステータスクリア", "", true},
        {"MnSetProgMode", "プログラムモードへ移行", "", true},
        {"MnSetReStart", "リスタート", "", true},
        {"MnCRC1", "CRC計算", "", true},
        {"MnConfig", "設定", "", false},
        {"MnSetConfig", "環境設定...", "", true},
        {"MnSetCOMPort", "COMポートの設定...", "", true},
        {"OpenClose1", "Open/Close", "", true},
        {"Open1", "Open", "", true},
        {"Clsoe1", "Clsoe", "", true},
        {"Rom1", "Romバージョン取得", "", true},
        {"Boot1", "Bootモードへ", "", true},
        {"MnInit", "初期化", "", true},
        {"MngetInitData", "工場出荷時設定取得", "", true},
        {"mnSetFactInit", "工場出荷時設定", "", true},
        {"MnGetPower", "パワー値の取得", "", true},
        {"MnFarm", "ファーム(&E)", "", true},
        {"N2", "アップデート", "Ctrl+U", true},
        {"Help1", "ヘルプ(&H)", "", true},
        {"HelpAboutItem", "バージョン情報(&A)...", "", true},
        {"MnCopy", "コピー", "", true},
        {"MnSaveLog", "保存...", "", true},
        {"MnFixedBitRate", "ビットレートを固定する", "", true},
        {"MnBitRate500000", "500000 bit/s", "", true},
        {"MnAuditLogFile", "監査ログの記録先...", "", true},
        {"MnClear", "クリア", "F4", true},
        {"MnProgram", "書込", "F9", true},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        const QAction* action = form.action(QString::fromLatin1(item.name));
        // Ends the test at an unknown name, because the lines below dereference the pointer.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(item.caption));
        // The text is parsed into a key sequence before comparing, so "Ctrl+U" is matched as a key
        // combination; an empty text gives an empty sequence.
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(item.shortcut)));
        EXPECT_EQ(action->isVisible(), item.visible);
        // Qt disables what it hides; everything shown is usable at start.
        if (item.visible) {
            EXPECT_TRUE(action->isEnabled());
        }
    }
}

TEST_F(MainWindowTest, HintsGiveToolTipAndLongHintInStatusBar) {
    // The short hint is expected as the tool tip and the long one in the status bar. For N2 both
    // are the same, so entries such as FileExitItem, where they differ, are the ones that would
    // reveal a mix-up.
    struct Hint {
        const char* name;
        const char* shortHint;
        const char* longHint;
    };
    const Hint hints[] = {
        {"File1", "ファイル関連のコマンド", "ファイル関連のコマンド"},
        {"N2", "ファームアップデート", "ファームアップデート"},
        {"Help1", "ヘルプトピック", "ヘルプトピック"},
        {"FileExitItem", "終了", "アプリケーションの終了"},
        {"MnReconnect", "再接続", "R/Wを探し直し、応答があればアップデートできるようにします"},
        {"HelpAboutItem", "バージョン情報", "プログラム情報，バージョン番号，著作権の表示"},
    };
    for (const Hint& hint : hints) {
        SCOPED_TRACE(hint.name);
        QAction* action = form.action(QString::fromLatin1(hint.name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(hint.shortHint));
        // What a menu does when the pointer rests on the item.
        action->showStatusText(form.menuBar());
        // The hint travels as a status tip event from the menu bar up to the main window, which
        // puts it in the status bar, so this checks the path to the user as well as the stored
        // text.
        EXPECT_EQ(form.statusBar()->currentMessage(), QString::fromUtf8(hint.longHint));
    }
    EXPECT_EQ(form.TB_Write->toolTip(), QStringLiteral("ファームアップデート"));
    EXPECT_EQ(form.TB_Write->statusTip(), QStringLiteral("ファームアップデート"));
}

// Showing a stage and clearing it again moves nothing below the title row, and the stage fits the row.
TEST_F(MainWindowTest, StageTitleRowKeepsItsHeight) {
    form.show();
    QApplication::processEvents();
    // The reference is taken before a stage is set. The list below ends with an empty text, so
    // clearing the title is measured against the same geometry as showing one.
    const QRect logWithoutStage = form.SPTMemo->geometry();
    for (const char* stage : {"ID照合", "イレース", "ライト", "ベリファイ", ""}) {
        SCOPED_TRACE(stage);
        form.STTitle->setText(QString::fromUtf8(stage));
        // A changed label text asks for a new layout through a posted event; without this call the
        // old geometry would be read and the test could not fail.
        QApplication::processEvents();
        EXPECT_EQ(form.SPTMemo->geometry(), logWithoutStage);
        const QRect text = QFontMetrics(form.STTitle->font()).boundingRect(form.STTitle->text());
        // The text is measured in the label's own font and compared with the area inside its
        // margins, so a larger font or a longer stage name that would be cut off shows up here.
        EXPECT_LE(text.height(), form.STTitle->contentsRect().height());
        EXPECT_LE(text.width(), form.STTitle->contentsRect().width());
    }
}

// The log's labels are padded with blanks to line up; only a fixed-pitch font keeps them lined up.
TEST_F(MainWindowTest, LogUsesTheSystemsFixedPitchFont) {
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    EXPECT_EQ(form.SPTMemo->font().family(), fixed.family());
    // The two fonts are compared with each other instead of demanding a fixed pitch, because the
    // system's fixed font may itself resolve to a proportional one on a machine with few fonts.
    EXPECT_EQ(QFontInfo(form.SPTMemo->font()).fixedPitch(), QFontInfo(fixed).fixedPitch());
    // Rules out a log that merely inherits the window's font.
    EXPECT_NE(form.SPTMemo->font().family(), form.font().family());
}

TEST_F(MainWindowTest, PopupShortcutsWorkWhileTheWindowIsActive) {
    form.show();
    form.activateWindow();
    // Key shortcuts fire only in the active window. If activation does not come, the test stops
    // here, since the key presses below would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Gives F4 a line to remove; on an empty log the check after it would hold without the
    // shortcut.
    form.MainLog(QStringLiteral("old"), true);
    QTest::keyClick(&form, Qt::Key_F4);
    EXPECT_EQ(LogLines(), QStringList{});
    // The scan found nothing and greyed the update command; enabled again, F9 reaches it (and, with no
    // reader ready, gets the kept reason).
    form.SetUpdateCommandEnabled(true);
    form.controller()->Reader().SetErrorText(QStringLiteral("R/Wモジュールが見つかりませんでした。"));
    QTest::keyClick(&form, Qt::Key_F9);
    // The fixture counts a port choice in portChoicesShown and not in `messages`, so the single
    // entry expected here is the box that F9 brought up.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, form.controller()->ErrorText());
}

TEST_F(MainWindowTest, RightClickOnLogOrWindowOpensThePopupMenu) {
    form.show();
    QApplication::processEvents();
    QToolBar* toolBar = form.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(toolBar, nullptr);
    // A scrolling text widget receives mouse events on its viewport, so the log's right click is
    // sent there and not to SPTMemo itself.
    for (QWidget* target : {form.SPTMemo->viewport(), form.centralWidget(), static_cast<QWidget*>(toolBar)}) {
        SCOPED_TRACE(target->metaObject()->className());
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        // sendEvent returns only when the handler has finished, so the popup has to open without
        // waiting for a choice; a handler that blocked on the menu would hang the test here.
        QApplication::sendEvent(target, &click);
        EXPECT_TRUE(form.PopupMenu1->isVisible());
        // Closed again so that the next target cannot pass on the menu left open by this one.
        form.PopupMenu1->hide();
    }
}

// --- log -----------------------------------------------------------------------------------------------

TEST_F(MainWindowTest, UnforcedLinesShowOnlyWithDebugDisplay) {
    form.MainLog(QStringLiteral("quiet"), false);
    EXPECT_EQ(LogLines(), QStringList{});
    form.MainLog(QStringLiteral("forced"), true);
    EXPECT_EQ(LogLines(), QStringList{"forced"});
    // The switch is changed directly in the settings and must count for the very next line, with
    // no further call to apply it.
    form.settings().main.debugDisplay = true;
    form.MainLog(QStringLiteral("shown"), false);
    // "quiet" stays lost: a line suppressed while the switch was off is not kept back and shown
    // later.
    EXPECT_EQ(LogLines(), (QStringList{"forced", "shown"}));
}

TEST_F(MainWindowTest, EmptyLinesCountAndClearStartsAFreshLog) {
    form.MainLog(QString(), true);
    form.MainLog(QStringLiteral("second"), true);
    // An empty first line makes the text "" with a line count of 1. LogLines tells this from an
    // empty log by the count, so the count must not be derived from the text.
    EXPECT_EQ(LogLines(), (QStringList{"", "second"}));
    form.MnClearClick();
    EXPECT_EQ(LogLines(), QStringList{});
    EXPECT_EQ(form.logArea()->LineCount(), 0);
    form.MainLog(QStringLiteral("fresh"), true);
    // A line break left behind by clearing would show here as an empty entry before "fresh".
    EXPECT_EQ(LogLines(), QStringList{"fresh"});
}

// The log keeps its newest line in sight, also after the window's size changed under it and after the
// 1000-line clear, unless the user has scrolled up to read; back at the bottom it follows again.
TEST_F(MainWindowTest, LogShowsItsNewestLineUnlessTheUserScrolledUp) {
    form.resize(640, 480);
    form.show();
    QApplication::processEvents();
    QScrollBar* bar = form.SPTMemo->verticalScrollBar();
    // The cursor rectangle at the end of the document is in viewport coordinates, so a top below
    // zero means scrolled past and a bottom beyond the height means still hidden. For a wrapped
    // line this looks at its last row, the one that has to be in sight.
    const auto newestLineInSight = [&] {
        QTextCursor end(form.SPTMemo->document());
        end.movePosition(QTextCursor::End);
        const QRect line = form.SPTMemo->cursorRect(end);
        return line.top() >= 0 && line.bottom() <= form.SPTMemo->viewport()->height();
    };
    // Numbering runs on across the calls of logLines, so the lines stay distinct through the whole
    // test.
    int written = 0;
    const auto logLines = [&](int count) {
        for (int i = 0; i < count; ++i) form.MainLog(QStringLiteral("line %1").arg(written++), true);
    };

    logLines(100);
    EXPECT_TRUE(newestLineInSight());
    form.resize(640, 400);
    // Lets the new size reach the log before the next line is written, as the case under test is a
    // view already smaller when the line arrives.
    QApplication::processEvents();
    logLines(1);
    EXPECT_TRUE(newestLineInSight()) << "after the window got smaller";
    // 300 characters do not fit in the width of 640 pixels, so one log line takes several rows and
    // scrolling by a single row would not be enough.
    form.MainLog(QString(300, QLatin1Char('x')), true);
    EXPECT_TRUE(newestLineInSight()) << "after a line that wraps";

    // Moves the scroll bar one page up as a user would; the assertion after it makes sure that the
    // view really left the bottom, or the next check would say nothing.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    const int readingAt = bar->value();
    ASSERT_LT(readingAt, bar->maximum());
    logLines(20);
    EXPECT_EQ(bar->value(), readingAt) << "the view moved while the user read";
    EXPECT_FALSE(newestLineInSight());

    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    logLines(1);
    EXPECT_TRUE(newestLineInSight()) << "after the user scrolled back to the bottom";

    form.resize(640, 480);
    QApplication::processEvents();
    // Writes enough to pass the limit by 30 lines, whatever the log holds now. With 123 lines held
    // and a limit of 1000 that is 907 lines: 877 fill the log, the next one clears it, and 30
    // remain, well under the 100 checked below.
    logLines(kMaxLogLines - form.logArea()->LineCount() + 30);
    ASSERT_LT(form.logArea()->LineCount(), 100) << "the log was not cleared at 1000 lines";
    EXPECT_TRUE(newestLineInSight()) << "after the 1000-line clear";
}

// The window's MainLog and the controller's AddLog write the same widget under the same rule.
class FullLogTest : public MainWindowTest, public ::testing::WithParamInterface<bool> {
  protected:
    // The parameter picks the writer: true goes through the controller's AddLog, false through the
    // window's MainLog. Both calls are forced, so the debug switch plays no part.
    void Log(const QString& text) {
        if (GetParam())
            form.controller()->AddLog(text, true);
        else
            form.MainLog(text, true);
    }
};

TEST_P(FullLogTest, LogOfThousandLinesIsClearedBeforeTheNext) {
    for (int i = 0; i < 999; ++i) Log(QStringLiteral("line %1").arg(i));
    Log(QStringLiteral("line 999"));
    const QStringList full = LogLines();
    ASSERT_EQ(full.size(), 1000);
    EXPECT_EQ(full.front(), QStringLiteral("line 0"));
    EXPECT_EQ(full.back(), QStringLiteral("line 999"));
    Log(QStringLiteral("after"));
    EXPECT_EQ(LogLines(), QStringList{"after"});
}

// Runs the test once for each value; the lambda ends the test names in "MainLog" for false and
// "AddLog" for true, so a failure names the writer.
INSTANTIATE_TEST_SUITE_P(MainLogAndAddLog, FullLogTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AddLog" : "MainLog"; });

// --- caption, update command, About, closing -----------------------------------------------------------

TEST_F(MainWindowTest, CaptionSuffixIsAppendedAtFirstShowingOnly) {
    EXPECT_EQ(form.windowTitle(), kCaption);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), kCaption + QStringLiteral(" for VK6X-M517H9"));
    // Hiding and showing again produces a second show event, on which the suffix must not be
    // appended another time.
    form.hide();
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), kCaption + QStringLiteral(" for VK6X-M517H9"));
}

TEST_F(MainWindowTest, UpdateCommandWithoutReaderShowsKeptErrorInErrorBox) {
    const QString reason = QStringLiteral("R/Wモジュールが見つかりませんでした。");
    // The reader keeps this text, and the update command is expected to show it word for word when
    // no reader is ready.
    form.controller()->Reader().SetErrorText(reason);
    // The toolbar button, the menu item and the popup item must lead to the same box. The window
    // stays unshown, so the three are still enabled as at creation; a disabled button or action
    // would ignore click() or trigger().
    const std::pair<const char*, std::function<void()>> triggers[] = {
        {"TB_Write", [&] { form.TB_Write->click(); }},
        {"N2", [&] { form.action("N2")->trigger(); }},
        {"MnProgram", [&] { form.action("MnProgram")->trigger(); }},
    };
    for (const auto& [name, trigger] : triggers) {
        SCOPED_TRACE(name);
        // Emptied for each trigger, so that the count of one below belongs to this trigger alone.
        messages.clear();
        trigger();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, reason);
        EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
        EXPECT_EQ(messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
}

TEST_F(MainWindowTest, AboutBoxNamesToolAndProductVersion) {
    // The box has the form as parent but lives on the stack. It goes at the end of the test,
    // before the form does, and takes itself off the form's children; were the form destroyed
    // first, it would delete the box as well.
    TAboutBox about(&form);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_EQ(about.ProductName->text(), QStringLiteral("VK6ファームウェアアップデートツール"));
    // The version is joined by the compiler as adjacent string literals, so VK6_VERSION_TEXT has
    // to be a plain literal.
    EXPECT_EQ(about.Version->text(), QStringLiteral("VK6Update   Version " VK6_VERSION_TEXT));
    EXPECT_EQ(about.Copyright->text(),
              QStringLiteral("Copyright © 2026 the vk6update developers. All rights reserved."));
    EXPECT_FALSE(about.ProgramIcon->pixmap().isNull());
    EXPECT_TRUE(about.OKButton->isDefault());

    // The form is handed this box to show, and the pointer comparison at the end proves that the
    // menu item opened that very object.
    form.SetAboutBox(&about);
    QDialog* shown = nullptr;
    answerDialog = [&](QDialog& dialog) {
        shown = &dialog;
        return int(QDialog::Accepted);
    };
    form.action("HelpAboutItem")->trigger();
    EXPECT_EQ(shown, &about);
}

TEST_F(MainWindowTest, ExitClosesWindowAndReleasesControllerAndSounds) {
    form.show();
    QApplication::processEvents();
    // The form is a member of the fixture, so closing does not destroy it and its accessors can
    // still be asked. The controller and the sounds are gone after closing, so code that runs
    // later must expect null from both.
    form.action("FileExitItem")->trigger();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.controller(), nullptr);
    EXPECT_EQ(form.sounds(), nullptr);
}

namespace {

// The notice the About box shows is the one the packages carry: year and holder as packaging/copyright
// states them.
TEST_F(MainWindowTest, AboutBoxShowsTheCopyrightThePackagesState) {
    QFile file(QStringLiteral(VK6_PACKAGING_COPYRIGHT));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString stated;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("Copyright: ")) stated = QString::fromUtf8(line.mid(11)).trimmed();
    // With nothing stated, the comparison below would look for a notice without year and holder,
    // so a missing line is reported here instead.
    ASSERT_FALSE(stated.isEmpty());
    TAboutBox about(&form);
    // The full stop after the stated text makes sure that the box gives the holder in full: a
    // packaging text that is only the beginning of the holder's name would not match.
    EXPECT_TRUE(
        about.Copyright->text().startsWith(QStringLiteral("Copyright © ") + stated + QLatin1Char('.')))
        << about.Copyright->text().toStdString();
    about.show();
    QApplication::processEvents();
    EXPECT_TRUE(about.Copyright->isVisible());
    // The label gets its real width only when the box is laid out, hence the show() before this; a
    // width under the size hint means that the text does not fit.
    EXPECT_GE(about.Copyright->width(), about.Copyright->sizeHint().width()) << "the notice is cut";
}

// The log's pop-up Copy: the selection as the operator marked it, else the whole log.
TEST_F(MainWindowTest, CopyTakesTheSelectionOrTheWholeLog) {
    form.MainLog(QStringLiteral("Find VK6 R/W "), true);
    form.MainLog(QStringLiteral("PORT   : 31"), true);
    form.MainLog(QStringLiteral("Speed  : 38400"), true);
    // Empties the clipboard first, so that text left there earlier cannot pass for the copy.
    QApplication::clipboard()->clear();
    form.action(QStringLiteral("MnCopy"))->trigger();
    // The trailing blank of the first line is kept, and no line break follows the last line.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("Find VK6 R/W \nPORT   : 31\nSpeed  : 38400"));

    QTextCursor cursor = form.SPTMemo->textCursor();
    // Goes to the start of the second line, then on to the end while the anchor stays, which
    // selects the last two lines. Qt separates lines inside a selection with U+2029, so the
    // expected "\n" also checks that plain line ends reach the clipboard.
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    // textCursor() returned a copy; the selection exists in the log only once the copy is set
    // back.
    form.SPTMemo->setTextCursor(cursor);
    form.action(QStringLiteral("MnCopy"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("PORT   : 31\nSpeed  : 38400"));
}

// Save: the whole log as UTF-8 text in the file the operator picks; a file that cannot be written says so
// and keeps the log as it was.
TEST_F(MainWindowTest, SaveWritesTheLogAsUtf8OrSaysWhyItCouldNot) {
    // Full-width letters and Japanese text do not survive a wrong encoding, which plain ASCII
    // lines would not reveal.
    form.MainLog(QStringLiteral("ＲＯＭデータ: CRC 0x36EB"), true);
    form.MainLog(QStringLiteral("アップデートが正常に終了しました。"), true);
    QTemporaryDir dir;
    // The two failing paths differ in cause: one lies in a folder that is not there, the other is
    // itself a folder and so cannot be opened for writing.
    const struct {
        const char* name;
        QString path;
        bool written;
    } cases[] = {
        {"a new file", QDir(dir.path()).filePath(QStringLiteral("line-7.txt")), true},
        {"a folder that does not exist", QDir(dir.path()).filePath(QStringLiteral("missing/line-7.txt")),
         false},
        {"a folder", QDir(dir.path()).filePath(QStringLiteral("taken.txt")), false},
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.txt")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        QString caption;
        // Plays the user in the file dialog: notes its title, picks the path of this case and
        // accepts. With another kind of dialog it cancels, the title stays empty, and the caption
        // check below fails.
        answerDialog = [&](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (files == nullptr) return int(QDialog::Rejected);
            caption = files->windowTitle();
            EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
            files->selectFile(c.path);
            return int(QDialog::Accepted);
        };
        // Taken before saving, so that both outcomes are held to the same rule: saving adds no
        // line to the log and removes none.
        const QStringList logBefore = LogLines();
        form.action(QStringLiteral("MnSaveLog"))->trigger();
        EXPECT_EQ(caption, QStringLiteral("ログの保存"));
        EXPECT_EQ(LogLines(), logBefore);
        if (c.written) {
            EXPECT_TRUE(messages.empty());
            QFile saved(c.path);
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            // The file ends with a line break after the last line, unlike the copied text, which
            // has none.
            EXPECT_EQ(QString::fromUtf8(saved.readAll()),
                      QStringLiteral("ＲＯＭデータ: CRC 0x36EB\nアップデートが正常に終了しました。\n"));
        } else {
            ASSERT_EQ(messages.size(), 1u);
            // The file as the dialog gave it (a temporary folder may be reached through a link).
            const QString name = QFileInfo(c.path).fileName();
            EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("ログを ")) &&
                        messages[0].text.contains(name + QStringLiteral(" に保存できませんでした。\n")))
                << messages[0].text.toStdString();
            // Demands text after the first line break, where the reason stands. In a message of 41
            // characters with its break at index 40, 41 is not greater than 41, so a missing
            // reason fails.
            EXPECT_GT(messages[0].text.size(), messages[0].text.indexOf(QLatin1Char('\n')) + 1)
                << "no reason given";
            EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
        }
    }
    messages.clear();
    // Replaces the answer set in the loop, which refers to variables that ended with it, before
    // the command is triggered once more.
    answerDialog = [](QDialog&) { return int(QDialog::Rejected); };
    form.action(QStringLiteral("MnSaveLog"))->trigger();
    EXPECT_TRUE(messages.empty()) << "a cancelled save says nothing";
}

}  // namespace
