// The update run started from the window against the simulated R/W: its keys, the result window, the
// state of the update command afterwards, and the wait for "確認".
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <utility>

#include "app/confirm1_dlg.h"
#include "app/result_facts.h"
#include "app/sounds.h"
#include "sim/sample_firmware.h"
#include "tests/app/sim_window_fixture.h"

namespace {

const QString kPowerCycle = QStringLiteral("ソフトを終了し、R/Wの電源を入れ直してください。");
const QColor kMaroon(128, 0, 0);

// What the result window showed when it was ready for "確認", and the main window at that moment.
struct ResultLook {
    QString caption, label1, label2, button;
    QFont font, label1Font, label2Font;
    QColor textColour, label1Colour, label2Colour;
    QRect label1Box, buttonBox;
    QPoint label2At;
    Qt::Alignment label1Alignment;
    QSize clientSize;
    bool fixedSize = false, onTop = false, centred = false;
    bool windowEnabled = false, buttonEnabled = false, buttonDefault = false, visible = false;
    bool mainWindowEnabled = false;  // its commands: menus and tool bar
    bool watchedReadable = false;    // the stage title, gauge and log are never greyed
    QString facts;
    int gauge = -1;
    bool okSound = false, ngSound = false;  // started (they play on without anyone waiting)
};

ResultLook LookOf(TConfirm1Dlg& w, TRXProgAppForm& form) {
    ResultLook look;
    look.caption = w.windowTitle();
    look.label1 = w.Label1->text();
    look.label2 = w.Label2->text();
    look.button = w.OKBtn->text();
    look.font = w.font();
    look.label1Font = w.Label1->font();
    look.label2Font = w.Label2->font();
    look.textColour = w.palette().color(QPalette::WindowText);
    look.label1Colour = w.Label1->palette().color(QPalette::WindowText);
    look.label2Colour = w.Label2->palette().color(QPalette::WindowText);
    look.label1Box = w.Label1->geometry();
    look.buttonBox = w.OKBtn->geometry();
    look.label2At = w.Label2->pos();
    look.label1Alignment = w.Label1->alignment();
    look.clientSize = w.size();
    look.fixedSize = w.minimumSize() == w.maximumSize();
    look.onTop = w.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    const QPoint offset = w.frameGeometry().center() - w.screen()->availableGeometry().center();
    look.centred = offset.manhattanLength() <= 2;
    look.windowEnabled = w.isEnabled();
    look.buttonEnabled = w.OKBtn->isEnabled();
    look.buttonDefault = w.OKBtn->isDefault();
    look.visible = w.isVisible();
    look.mainWindowEnabled = form.menuBar()->isEnabled();
    look.watchedReadable = form.isEnabled() && form.STTitle->isEnabled() && form.CGauge1->isEnabled() &&
                           form.SPTMemo->isEnabled();
    look.facts = w.Label3->text();
    look.gauge = form.CGauge1->value();
    look.okSound = form.sounds()->Ok()->Started();
    look.ngSound = form.sounds()->Ng()->Started();
    return look;
}

TConfirm1Dlg* ResultWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<TConfirm1Dlg*>(widget)) return window;
    return nullptr;
}

void PressF9(TRXProgAppForm& form) {
    QTest::keyClick(&form, Qt::Key_F9);
}
void PressCtrlU(TRXProgAppForm& form) {
    QTest::keyClick(&form, Qt::Key_U, Qt::ControlModifier);
}

struct RunCase {
    const char* name;
    void (*start)(TRXProgAppForm&);
    bool reWriteMode;
    uint32_t nakPage;  // 0: a clean run; late enough that the gauge has moved
    bool ok;
    bool commandEnabledAfter;
    FailureStage stage;
    QStringList logEnd;
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class UpdateFromWindowTest : public SimWindowTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(UpdateFromWindowTest, RunsAndLeavesTheUpdateCommandAsTheOutcomeSays) {
    const RunCase& c = GetParam();
    vk6sim::SimConfig config;
    config.faults.nakPage = c.nakPage;
    StartSimulator(config);
    ShowAndConnect();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.controller()->SetReWriteMode(c.reWriteMode);
    std::optional<ResultLook> look;
    form.SetResultWindowConfirm([&](TConfirm1Dlg& window) { look = LookOf(window, form); });
    form.MnClearClick();

    c.start(form);

    ASSERT_TRUE(look.has_value()) << "no result window";
    EXPECT_EQ(look->label1, c.ok ? QStringLiteral("OK") : QStringLiteral("NG"));
    EXPECT_EQ(look->label1Colour, c.ok ? QColor(Qt::blue) : QColor(Qt::red));
    EXPECT_EQ(look->label1Font.pointSize(), 72);
    EXPECT_EQ(look->label2, c.ok ? QStringLiteral("アップデートが正常に終了しました")
                                 : QStringLiteral("アップデートに失敗しました"));
    EXPECT_TRUE(look->windowEnabled && look->buttonEnabled && look->visible);
    // A failed run gives the window back before the result window is confirmed, a good one after.
    EXPECT_EQ(look->mainWindowEnabled, !c.ok);
    EXPECT_TRUE(look->watchedReadable);
    // The port, and for a good run what the module went from and to.
    EXPECT_TRUE(look->facts.startsWith(QStringLiteral("COM%1").arg(kCom))) << look->facts.toStdString();
    EXPECT_EQ(look->facts.contains(QStringLiteral("更新済み")), c.ok) << look->facts.toStdString();
    EXPECT_GT(look->gauge, 0) << "the gauge did not move";
    EXPECT_EQ(look->okSound, c.ok);
    EXPECT_EQ(look->ngSound, !c.ok);

    const QStringList log = LogLines();
    ASSERT_GE(log.size(), c.logEnd.size());
    EXPECT_EQ(log.mid(log.size() - c.logEnd.size()), c.logEnd);
    EXPECT_EQ(form.LastFailureStage(), c.stage);
    EXPECT_EQ(form.TB_Write->isEnabled(), c.commandEnabledAfter);
    EXPECT_EQ(FarmEnabled(), c.commandEnabledAfter);
    EXPECT_EQ(form.action(QStringLiteral("MnProgram"))->isEnabled(), c.commandEnabledAfter);
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(form.CGauge1->value(), 0);
    EXPECT_EQ(form.STTitle->text(), QString());
    EXPECT_EQ(ResultWindow(), nullptr) << "the result window was not discarded";
    EXPECT_EQ(sim->romVersion() == std::optional<std::string>(vk6sim::kSampleVersionNew), c.ok);
    EXPECT_TRUE(messages.empty());
}

const QStringList kGoodEnd = {QStringLiteral("ベリファイ : OK"), QStringLiteral("ROM Verision : V1.02.000"),
                              QStringLiteral("アップデートが正常に終了しました。"), QString()};

INSTANTIATE_TEST_SUITE_P(
    Window, UpdateFromWindowTest,
    ::testing::Values(
        RunCase{"F9", PressF9, false, 0, true, true, FailureStage::None, kGoodEnd},
        RunCase{"CtrlU", PressCtrlU, false, 0, true, true, FailureStage::None, kGoodEnd},
        RunCase{"ReWriteModeOk", PressF9, true, 0, true, false, FailureStage::None, kGoodEnd},
        RunCase{"PageRefused",
                PressF9,
                false,
                40,
                false,
                false,
                FailureStage::Write,
                {QStringLiteral("ライト     : NG"), QStringLiteral("アップデートに失敗しました。"), QString(),
                 kPowerCycle,
                 QStringLiteral("再度ソフトを起動し、［再書込み設定...］の「再書き込みを行う」に"
                                "チェックを入れてもう一度書き込みを行ってください。"),
                 QStringLiteral(
                     "原因 (COM23): 256バイト書き込み (0x50) にエラー 0x53 (書き込みエラー) が返りました")}}),
    [](const auto& info) { return std::string(info.param.name); });

// After a failed run the window greys the update command; no key, item or button starts one anyway (an
// update under a refused command would give advice contradicting the first run's).
TEST_F(SimWindowTest, NoWayStartsAnUpdateOnceTheCommandIsGreyedAfterAFailure) {
    vk6sim::SimConfig config;
    config.faults.nakPage = 40;
    StartSimulator(config);
    ShowAndConnect();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    PressF9(form);
    ASSERT_EQ(form.LastFailureStage(), FailureStage::Write);
    ASSERT_FALSE(FarmEnabled());
    const std::string logAfterFailure = LogLines().join(QLatin1Char('\n')).toStdString();
    const size_t framesAfterFailure = sim->frameLog().size();

    const std::pair<const char*, std::function<void()>> ways[] = {
        {"F9", [&] { PressF9(form); }},
        {"CtrlU", [&] { PressCtrlU(form); }},
        {"MnProgram", [&] { form.action(QStringLiteral("MnProgram"))->trigger(); }},
        {"N2", [&] { form.action(QStringLiteral("N2"))->trigger(); }},
        {"TB_Write", [&] { form.TB_Write->click(); }},
    };
    for (const auto& [name, start] : ways) {
        SCOPED_TRACE(name);
        start();
        QApplication::processEvents();
        EXPECT_EQ(LogLines().join(QLatin1Char('\n')).toStdString(), logAfterFailure);
        EXPECT_EQ(sim->frameLog().size(), framesAfterFailure);
        EXPECT_TRUE(messages.empty());
    }
    EXPECT_FALSE(form.action(QStringLiteral("MnProgram"))->isEnabled());
}

// The operator scrolled up to read an earlier module's lines; the next run is what they watch, so the log
// comes back to its newest line and follows it.
TEST_F(SimWindowTest, ANewRunBringsAScrolledUpLogBackToItsNewestLine) {
    StartSimulator();
    ShowAndConnect();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    for (int i = 0; i < 300; ++i) form.MainLog(QStringLiteral("earlier line %1").arg(i), true);
    QScrollBar* bar = form.SPTMemo->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    form.MainLog(QStringLiteral("still read from the top"), true);
    ASSERT_EQ(bar->value(), 0) << "the log must not follow while the user has scrolled up";

    PressF9(form);

    ASSERT_EQ(form.LastFailureStage(), FailureStage::None);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(SimWindowTest, ResultWindowLooksAsDesignedAtTheEndOfAGoodRun) {
    StartSimulator();
    ShowAndConnect();
    const QString versionBefore = ReplyText(form.controller()->RomVersionText());
    std::optional<ResultLook> look;
    form.SetResultWindowConfirm([&](TConfirm1Dlg& window) { look = LookOf(window, form); });
    form.TB_Write->click();
    ASSERT_TRUE(look.has_value());
    EXPECT_EQ(look->caption, QStringLiteral("マイコンへの書き込み"));
    // The designed 313 x 190, wider only where the notice would not fit in the fonts at hand (the fixed-size
    // windows test measures that); the stage text and the button then stay centred.
    EXPECT_GE(look->clientSize.width(), 313);
    EXPECT_EQ(look->clientSize.height(), 190 + 24);  // a row for the port and versions
    const int grown = (look->clientSize.width() - 313) / 2;
    EXPECT_TRUE(look->fixedSize);
    EXPECT_TRUE(look->onTop);
    EXPECT_TRUE(look->centred);
    EXPECT_EQ(look->font.family(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(look->font.pointSize(), 9);
    EXPECT_EQ(look->textColour, QColor(Qt::blue));
    EXPECT_EQ(look->label1Box, QRect(8 + grown, 40, 297, 97));
    EXPECT_EQ(look->label1Alignment, Qt::AlignCenter);
    EXPECT_EQ(look->label1Font.family(), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(look->label2At, QPoint(16, 12));
    EXPECT_EQ(look->label2Font.family(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(look->label2Font.pointSize(), 12);
    EXPECT_EQ(look->label2Colour, kMaroon);
    EXPECT_EQ(look->button, QStringLiteral("確認"));
    EXPECT_EQ(look->buttonBox, QRect(119 + grown, 156 + 24, 75, 25));
    EXPECT_EQ(look->facts, QStringLiteral("COM%1: 更新済み %2 → %3")
                               .arg(kCom)
                               .arg(versionBefore, QString::fromStdString(sim->romVersion().value_or(""))));
    EXPECT_TRUE(look->buttonDefault);
}

// The files the run will write are tried first: an audit trail or an EEPROM backup folder that cannot be
// written refuses the update with its reason, before any byte reaches the module.
TEST_F(SimWindowTest, AnAuditTrailOrBackupFolderThatCannotBeWrittenRefusesTheUpdate) {
    StartSimulator();
    ShowAndConnect();
    QTemporaryDir dir;
    const QString plainFile = QDir(dir.path()).filePath(QStringLiteral("plain"));
    QFile(plainFile).open(QIODevice::WriteOnly);
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const struct {
        const char* name;
        bool audit;
        bool restore;
        const char* line;  // the start of the refusal's first line
    } cases[] = {
        {"AuditTrailIsAFolder", true, false, "監査ログ "},
        {"BackupFolderUnderAFile", false, true, "EEPROMのバックアップ先 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form.settings().main.auditLog = c.audit;
        form.settings().main.auditLogFile = dir.path();
        form.settings().main.eepromRestore = c.restore;
        // The backup goes to the user's data directory: here it lies under a plain file.
        if (c.restore) qputenv("XDG_DATA_HOME", plainFile.toLocal8Bit());
        sim->clearFrameLog();
        const std::vector<uint8_t> flash = sim->flash();
        bool resultWindow = false;
        form.SetResultWindowConfirm([&](TConfirm1Dlg&) { resultWindow = true; });
        form.MnClearClick();

        form.TB_Write->click();

        if (dataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", dataHome);
        const QStringList lines = LogLines();
        ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8(c.line))) << lines[0].toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("アップデートを中止しました。R/Wには何も送信していません。"));
        EXPECT_FALSE(resultWindow);
        EXPECT_TRUE(sim->frameLog().empty()) << "a byte reached the module";
        EXPECT_EQ(sim->flash(), flash);
        EXPECT_TRUE(form.TB_Write->isEnabled()) << "a corrected setting must allow the update";
    }
}

// A dropped file that imports "OK" but gives the update nothing of its own to write.
struct NothingToWriteCase {
    const char* name;
    const char* file;
    QByteArray content;
    QString logLine;  // the refusal's forced line
};

void PrintTo(const NothingToWriteCase& c, std::ostream* os) {
    *os << c.name;
}

class NothingToWriteTest : public SimWindowTest, public ::testing::WithParamInterface<NothingToWriteCase> {};

TEST_P(NothingToWriteTest, IsRefusedBeforeAnyByteIsSent) {
    const NothingToWriteCase& c = GetParam();
    StartSimulator();
    ShowAndConnect();
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QLatin1String(c.file));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.content);
    out.close();
    form.FilesDropped({file});
    ASSERT_TRUE(form.controller()->Image().Present());
    sim->clearFrameLog();
    const std::vector<uint8_t> flash = sim->flash();
    bool resultWindow = false;
    form.SetResultWindowConfirm([&](TConfirm1Dlg&) { resultWindow = true; });
    form.MnClearClick();

    PressF9(form);

    EXPECT_EQ(LogLines(), QStringList{c.logLine});
    EXPECT_FALSE(resultWindow);
    EXPECT_TRUE(sim->frameLog().empty()) << "a byte reached the module";
    EXPECT_EQ(sim->flash(), flash);
    EXPECT_EQ(sim->romVersion(), std::optional<std::string>(vk6sim::kSampleVersionOld));
    EXPECT_TRUE(form.isEnabled());
    EXPECT_TRUE(messages.empty());
}

// An S3 record of 16 bytes of `value` with its checksum.
QByteArray S3Of16(uint32_t address, uint8_t value) {
    QByteArray bytes = QByteArray::fromHex(QByteArray::number(address, 16).rightJustified(8, '0'));
    bytes.prepend(static_cast<char>(21));
    bytes.append(QByteArray(16, static_cast<char>(value)));
    uint8_t sum = 0;
    for (const char b : bytes) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(b));
    bytes.append(static_cast<char>(~sum));
    return "S3" + bytes.toHex().toUpper() + "\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Files, NothingToWriteTest,
    ::testing::Values(
        // An S-record file of erased bytes leaves an erased image: an update would only erase.
        NothingToWriteCase{
            "ErasedBytesOnly", "ff.mot", S3Of16(0xFFFC0000, 0xFF) + "S70500000000FA\r\n",
            QStringLiteral("ＲＯＭデータに書き込むデータがありません(FFFC0000-FFFFBFFFが全てFFh)。"
                           "ＲＯＭデータを確認してから再実行してください")},
        // An Intel file with data only in the protected top 16 KB: the update would write the built-in
        // firmware under the file's name.
        NothingToWriteCase{
            "DataOnlyInTheProtectedTop", "top.hex",
            ":02000004FFFFFC\r\n:04C000005A5A5A5AD4\r\n:00000001FF\r\n",
            QStringLiteral(
                "ファイルに書き込むデータがありません。ファイルを確認してから再実行してください")}),
    [](const auto& info) { return info.param.name; });

TEST(Confirm1Dlg, OpensWorkingWithItsButtonDisabledAndShowsEitherResult) {
    TConfirm1Dlg window;
    EXPECT_FALSE(window.OKBtn->isEnabled());
    EXPECT_EQ(window.Label1->font().pointSize(), 18);
    EXPECT_EQ(window.Label1->palette().color(QPalette::WindowText), QColor(Qt::blue));
    window.ShowResult(false);
    EXPECT_EQ(window.Label1->text(), QStringLiteral("NG"));
    EXPECT_EQ(window.Label1->palette().color(QPalette::WindowText), QColor(Qt::red));
    window.ShowResult(true);
    EXPECT_EQ(window.Label1->text(), QStringLiteral("OK"));
    EXPECT_EQ(window.Label1->palette().color(QPalette::WindowText), QColor(Qt::blue));
    window.ShowWorking();
    EXPECT_EQ(window.Label1->font().pointSize(), 18);
}

// --- the wait for "確認"
// ------------------------------------------------------------------------------------

struct ConfirmWay {
    const char* name;
    uint32_t nakPage;  // a failed run leaves the window usable while the result waits
    std::function<void(TRXProgAppForm&, TConfirm1Dlg&)> confirm;
    bool programCloses;
};

void PrintTo(const ConfirmWay& way, std::ostream* os) {
    *os << way.name;
}

class ResultWindowWaitTest : public SimWindowTest, public ::testing::WithParamInterface<ConfirmWay> {};

TEST_P(ResultWindowWaitTest, RunEndsOnlyWhenTheResultIsConfirmed) {
    const ConfirmWay& way = GetParam();
    vk6sim::SimConfig config;
    config.faults.nakPage = way.nakPage;
    StartSimulator(config);
    ShowAndConnect();
    form.SetResultWindowConfirm(nullptr);  // as a user has it

    bool runReturned = false;
    bool confirmedDuringRun = false;
    QStringList logWhenWaiting;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        TConfirm1Dlg* window = ResultWindow();
        if (confirmedDuringRun || window == nullptr || !window->OKBtn->isEnabled()) return;
        confirmedDuringRun = !runReturned;
        logWhenWaiting = LogLines();
        way.confirm(form, *window);
    });
    user.start();
    form.action(QStringLiteral("MnProgram"))->trigger();
    runReturned = true;
    user.stop();
    QApplication::processEvents();  // a close asked for during the run

    ASSERT_TRUE(confirmedDuringRun) << "the run did not wait for the result window";
    // The log is complete by then: OK and its blank line, or the advice and the line with the reason.
    const qsizetype back = way.nakPage ? 3 : 2;
    ASSERT_GE(logWhenWaiting.size(), back);
    EXPECT_EQ(logWhenWaiting[logWhenWaiting.size() - back],
              way.nakPage ? QStringLiteral("ソフトを終了し、R/Wの電源を入れ直してください。")
                          : QStringLiteral("アップデートが正常に終了しました。"));
    EXPECT_EQ(ResultWindow(), nullptr);
    EXPECT_EQ(form.isVisible(), !way.programCloses);
    EXPECT_EQ(form.controller() == nullptr, way.programCloses);
    if (!way.programCloses) {
        EXPECT_TRUE(form.isEnabled());
        EXPECT_EQ(form.CGauge1->value(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Window, ResultWindowWaitTest,
    ::testing::Values(
        ConfirmWay{"ConfirmClicked", 0,
                   [](TRXProgAppForm&, TConfirm1Dlg& w) { QTest::mouseClick(w.OKBtn, Qt::LeftButton); },
                   false},
        ConfirmWay{"EnterOnTheDefaultButton", 0,
                   [](TRXProgAppForm&, TConfirm1Dlg& w) { QTest::keyClick(&w, Qt::Key_Return); }, false},
        // Pressing F9 while the result of a failure waits must not start a second run.
        ConfirmWay{"F9IgnoredWhileWaiting", 40,
                   [](TRXProgAppForm& form, TConfirm1Dlg& w) {
                       const QString before = form.logWidget()->toPlainText();
                       form.action(QStringLiteral("MnProgram"))->trigger();
                       EXPECT_EQ(form.logWidget()->toPlainText(), before);
                       EXPECT_TRUE(w.isVisible());
                       QTest::mouseClick(w.OKBtn, Qt::LeftButton);
                   },
                   false},
        // Closing the program while the result waits ends the wait; the window closes after the run.
        ConfirmWay{"ProgramClosed", 40, [](TRXProgAppForm& form, TConfirm1Dlg&) { form.close(); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Closing the program while the module is being written would leave it half-written: the close is refused
// with a notice that does not block the run, and the run ends with its outcome shown.
TEST_F(SimWindowTest, CloseDuringTheWriteIsRefusedAndTheRunGoesOn) {
    StartSimulator();
    ShowAndConnect();
    int closesAsked = 0;
    bool visibleAfterClose = false;
    bool noticeWhileRunning = false;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (closesAsked > 0 || form.STTitle->text() != QStringLiteral("ライト")) return;
        ++closesAsked;
        form.close();
        visibleAfterClose = form.isVisible();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible())
                noticeWhileRunning = box->text().contains(QStringLiteral("アップデート中は終了できません"));
    });
    user.start();
    form.action(QStringLiteral("MnProgram"))->trigger();
    user.stop();
    QApplication::processEvents();

    ASSERT_EQ(closesAsked, 1) << "the run never showed its write stage";
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_TRUE(form.isVisible());
    ASSERT_NE(form.controller(), nullptr);
    const QStringList log = LogLines();
    EXPECT_TRUE(log.contains(
        QStringLiteral("アップデート中は終了できません。アップデートが終わるまでお待ちください。")));
    EXPECT_TRUE(log.contains(QStringLiteral("アップデートが正常に終了しました。")));
    EXPECT_EQ(sim->romVersion(), vk6sim::kSampleVersionNew);
    EXPECT_TRUE(noticeWhileRunning) << "no notice said why the close was refused";
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            EXPECT_FALSE(box->isVisible()) << "the notice outlived the run";
        }
    }
}

}  // namespace

namespace {

// The operator tries to close the program three times while the module is written: the notice breaks its
// text between the sentences, stands beside the result window instead of over its progress text, is gone
// when the outcome is shown, and the log says it once for the run.
TEST_F(SimWindowTest, ARefusedCloseIsSaidOnceBesideTheResultWindowAndGoesWithTheOutcome) {
    StartSimulator();
    ShowAndConnect();
    const auto visibleNotice = []() -> QMessageBox* {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible())
                return box;
        return nullptr;
    };
    int closesAsked = 0;
    QString noticeText;
    bool overlapped = false;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (closesAsked >= 3 || form.STTitle->text() != QStringLiteral("ライト")) return;
        ++closesAsked;
        form.close();
        QMessageBox* notice = visibleNotice();
        if (notice == nullptr) return;
        noticeText = notice->text();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* result = dynamic_cast<TConfirm1Dlg*>(widget); result != nullptr && result->isVisible())
                overlapped = overlapped || notice->frameGeometry().intersects(result->frameGeometry());
    });
    user.start();
    bool noticeAtOutcome = true;
    form.SetResultWindowConfirm([&](TConfirm1Dlg&) { noticeAtOutcome = visibleNotice() != nullptr; });
    PressF9(form);
    user.stop();

    ASSERT_EQ(closesAsked, 3) << "the run never showed its write stage long enough";
    EXPECT_EQ(noticeText,
              QStringLiteral("アップデート中は終了できません。\nアップデートが終わるまでお待ちください。"));
    EXPECT_FALSE(overlapped) << "the notice covered the result window";
    EXPECT_FALSE(noticeAtOutcome) << "the notice stayed over the outcome";
    EXPECT_EQ(LogLines().count(
                  QStringLiteral("アップデート中は終了できません。アップデートが終わるまでお待ちください。")),
              1);
    EXPECT_EQ(form.LastFailureStage(), FailureStage::None);
    EXPECT_TRUE(form.isVisible());
}

}  // namespace

// The audit trail setting: each run that reached the module adds one line; off, nothing is written.
TEST_F(SimWindowTest, AuditTrailGetsOneLinePerRunWithTheRateItSettledOn) {
    vk6sim::SimConfig capped;
    capped.maxBitRate = 500000;
    StartSimulator(capped);
    ShowAndConnect();
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("line/audit.jsonl"));
    form.SetResultWindowConfirm([](TConfirm1Dlg&) {});

    form.TB_Write->click();  // the setting is off: no file
    EXPECT_FALSE(QFile::exists(file));

    form.settings().main.auditLog = true;
    form.settings().main.auditLogFile = file;
    form.settings().main.autoBitRate = true;
    // The line is there while the result window still waits for "確認".
    bool writtenBeforeConfirmation = false;
    form.SetResultWindowConfirm([&](TConfirm1Dlg&) { writtenBeforeConfirmation = QFile::exists(file); });
    form.TB_Write->click();
    EXPECT_TRUE(writtenBeforeConfirmation);
    form.SetResultWindowConfirm([](TConfirm1Dlg&) {});
    sim->stop();
    vk6sim::SimConfig failing = capped;
    failing.faults.nakErase = 1;
    StartSimulator(failing);
    form.TB_Write->click();

    QFile audit(file);
    ASSERT_TRUE(audit.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = audit.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3);  // two lines, each ended by its newline
    EXPECT_TRUE(lines[2].isEmpty());
    const QJsonObject good = QJsonDocument::fromJson(lines[0]).object();
    const QJsonObject failed = QJsonDocument::fromJson(lines[1]).object();
    // Exactly these fields: a code or key has no place to go.
    const QStringList fields{"bit_rate",
                             "cpu",
                             "device",
                             "duration_ms",
                             "failed_step",
                             "failure_detail",
                             "failure_reason",
                             "host",
                             "image",
                             "image_bytes",
                             "image_crc",
                             "image_sha256",
                             "module",
                             "port",
                             "result",
                             "retries",
                             "retry_causes",
                             "rom_size",
                             "rom_version_after",
                             "rom_version_before",
                             "skipped",
                             "time",
                             "tool_version",
                             "usb_ids",
                             "usb_serial",
                             "user"};
    EXPECT_EQ(good.keys(), fields);
    EXPECT_EQ(failed.keys(), fields);

    EXPECT_EQ(good[QStringLiteral("result")].toString(), QStringLiteral("OK"));
    EXPECT_EQ(good[QStringLiteral("port")].toString(), QStringLiteral("COM%1").arg(kCom));
    EXPECT_EQ(good[QStringLiteral("bit_rate")].toInt(), 500000);
    EXPECT_EQ(good[QStringLiteral("image")].toString(), QStringLiteral("embedded"));
    EXPECT_EQ(good[QStringLiteral("rom_version_before")].toString(),
              QString::fromLatin1(vk6sim::kSampleVersionNew));
    EXPECT_EQ(good[QStringLiteral("rom_version_after")].toString(),
              QString::fromLatin1(vk6sim::kSampleVersionNew));
    EXPECT_TRUE(good[QStringLiteral("failed_step")].isNull());
    EXPECT_GT(good[QStringLiteral("duration_ms")].toInt(), 0);
    EXPECT_FALSE(good[QStringLiteral("user")].toString().isEmpty());

    EXPECT_EQ(failed[QStringLiteral("result")].toString(), QStringLiteral("NG"));
    EXPECT_EQ(failed[QStringLiteral("failed_step")].toString(), QStringLiteral("erase"));
    EXPECT_EQ(failed[QStringLiteral("failure_reason")].toString(), QStringLiteral("error-response"));
    EXPECT_TRUE(failed[QStringLiteral("rom_version_after")].isNull());
}

// The facts line tells an updated module from one left alone, and names the port either way.
TEST(ResultFacts, NameThePortAndWhatBecameOfTheModule) {
    UpdateOutcome updated;
    updated.ok = true;
    UpdateOutcome skipped = updated;
    skipped.skipped = true;
    const UpdateOutcome failed;
    struct Case {
        const UpdateOutcome& outcome;
        QString before, after, expected;
    };
    const Case cases[] = {
        {updated, QStringLiteral("1.00"), QStringLiteral("1.01"),
         QStringLiteral("COM9: 更新済み 1.00 → 1.01")},
        // Re-write mode never read the version before.
        {updated, QString(), QStringLiteral("1.01"), QStringLiteral("COM9: 更新済み ? → 1.01")},
        {skipped, QStringLiteral("1.01"), QStringLiteral("1.01"),
         QStringLiteral("COM9: 最新のため書き込みを省略 (1.01)")},
        {failed, QStringLiteral("1.00"), QString(), QStringLiteral("COM9")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultFactsText(QStringLiteral("COM9"), c.outcome, c.before, c.after), c.expected);
}
