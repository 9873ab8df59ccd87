// The window in English: an update against the simulated R/W through the real serial stack, its result
// window and the window's own texts, and no Japanese left in menus and dialogs.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <functional>
#include <memory>

#include "app/about_box.h"
#include "app/config_dlg.h"
#include "app/confirm1_dlg.h"
#include "ports/conf_err_dlg.h"
#include "ports/device_manager.h"
#include "ports/guage1_dlg.h"
#include "ports/open_com1_dlg.h"
#include "ports/port_set_dlg.h"
#include "sim/sample_firmware.h"
#include "tests/app/english_texts.h"
#include "tests/app/sim_window_fixture.h"

namespace {

const QString kClosingRefused = QStringLiteral(
    "The program cannot be closed during an update. Please wait until the update has finished.");

// The update run's own texts belong to the writer library and its translation; the window shows them as
// translated there.
QString UpdateRunText(const char* source) {
    return QCoreApplication::translate("UpdateRun", source);
}

struct ResultSeen {
    QString caption, label1, label2, button;
};

class EnglishSimWindowTest : public EnglishInForce, public SimWindowTest {
  protected:
    void SetUp() override { ASSERT_TRUE(installed) << "no English translation in this build"; }

    // Runs an update with F9; `during` is called once while the write stage runs.
    std::optional<ResultSeen> RunUpdate(const std::function<void()>& during = {}) {
        std::optional<ResultSeen> seen;
        form.SetResultWindowConfirm([&](TConfirm1Dlg& w) {
            seen = ResultSeen{w.windowTitle(), w.Label1->text(), w.Label2->text(), w.OKBtn->text()};
        });
        QTimer user;
        user.setInterval(0);
        bool done = false;
        QObject::connect(&user, &QTimer::timeout, [&] {
            // The gauge moves only while pages are written.
            if (done || !during || form.CGauge1->value() == 0) return;
            done = true;
            during();
        });
        user.start();
        QTest::keyClick(&form, Qt::Key_F9);
        user.stop();
        QApplication::processEvents();
        return seen;
    }
};

TEST_F(EnglishSimWindowTest, GoodUpdateShowsItsResultAndTheWindowsOwnTextsInEnglish) {
    StartSimulator();
    ShowAndConnect();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("VK6 Firmware Update for VK6X-M517H9"));
    form.MnClearClick();
    QString noticeWhileRunning;
    const auto seen = RunUpdate([&] {
        form.close();  // refused: the module is half-written
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible())
                noticeWhileRunning = box->text();
    });

    ASSERT_TRUE(seen.has_value()) << "no result window";
    EXPECT_EQ(seen->caption, QStringLiteral("Writing the Firmware"));
    EXPECT_EQ(seen->button, QStringLiteral("OK"));
    EXPECT_EQ(seen->label1, QStringLiteral("OK"));
    EXPECT_EQ(seen->label2, UpdateRunText("アップデートが正常に終了しました"));
    // The notice breaks between the sentences; the log keeps the line whole.
    EXPECT_EQ(noticeWhileRunning,
              QStringLiteral("The program cannot be closed during an update.\nPlease wait until "
                             "the update has finished."));
    const QStringList log = LogLines();
    EXPECT_TRUE(log.contains(kClosingRefused)) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.contains(UpdateRunText("アップデートが正常に終了しました。")));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(sim->romVersion(), vk6sim::kSampleVersionNew);
}

TEST_F(EnglishSimWindowTest, RefusedPageEndsNgWithItsResultAndReasonInEnglish) {
    vk6sim::SimConfig config;
    config.faults.nakPage = 40;
    StartSimulator(config);
    ShowAndConnect();
    form.MnClearClick();

    const auto seen = RunUpdate();

    ASSERT_TRUE(seen.has_value()) << "no result window";
    EXPECT_EQ(seen->caption, QStringLiteral("Writing the Firmware"));
    EXPECT_EQ(seen->button, QStringLiteral("OK"));
    EXPECT_EQ(seen->label1, QStringLiteral("NG"));
    EXPECT_EQ(seen->label2, UpdateRunText("アップデートに失敗しました"));
    EXPECT_EQ(form.LastFailureStage(), FailureStage::Write);
    const QStringList log = LogLines();
    ASSERT_FALSE(log.isEmpty());
    // The last line names the reason: the module refused the page with its error code.
    const QString reasonStart =
        UpdateRunText("原因 (%1): %2").arg(QStringLiteral("COM%1").arg(kCom), QString());
    EXPECT_TRUE(log.last().startsWith(reasonStart)) << log.last().toStdString();
    EXPECT_TRUE(log.last().contains(QStringLiteral("0x53"))) << log.last().toStdString();
    EXPECT_NE(sim->romVersion(), std::optional<std::string>(vk6sim::kSampleVersionNew));
}

class EnglishWindowTest : public EnglishInForce, public MainWindowTest {
  protected:
    void SetUp() override { ASSERT_TRUE(installed) << "no English translation in this build"; }
};

// Menu texts, hints and the tool button (the boot commands' names among them); the language items name
// each language in itself.
TEST_F(EnglishWindowTest, MenusAndToolButtonHaveNoJapaneseText) {
    const QStringList ownNames{QStringLiteral("MnLangJa")};
    QStringList texts{form.windowTitle(), form.TB_Write->toolTip(), form.TB_Write->statusTip()};
    for (QAction* action : form.findChildren<QAction*>()) {
        if (ownNames.contains(action->objectName())) continue;
        texts << action->text() << action->toolTip() << action->statusTip();
    }
    EXPECT_EQ(JapaneseAmong(texts), "");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("VK6 Firmware Update"));
    EXPECT_EQ(form.menu(QStringLiteral("File1"))->title(), QStringLiteral("&File"));
    EXPECT_EQ(form.menu(QStringLiteral("MnLanguage"))->title(), QStringLiteral("Language"));
    EXPECT_EQ(form.action(QStringLiteral("MnLangJa"))->text(), QStringLiteral("日本語"));
    // A hint's short part is the tool tip, its long part the status bar's.
    EXPECT_EQ(form.action(QStringLiteral("FileExitItem"))->toolTip(), QStringLiteral("Exit"));
    EXPECT_EQ(form.action(QStringLiteral("FileExitItem"))->statusTip(),
              QStringLiteral("Exit the application"));
    EXPECT_EQ(form.action(QStringLiteral("MnProgram"))->text(), QStringLiteral("Write"));
}

TEST_F(EnglishWindowTest, DialogsHaveNoJapaneseText) {
    // The serial-device list shows a COMn link of VK6_COM_DIR as such.
    QTemporaryDir comDir;
    ASSERT_TRUE(
        QFile::link(QStringLiteral("/dev/null"), QDir(comDir.path()).filePath(QStringLiteral("COM7"))));
    const bool hadComDir = qEnvironmentVariableIsSet("VK6_COM_DIR");
    const QByteArray previousComDir = qgetenv("VK6_COM_DIR");
    qputenv("VK6_COM_DIR", comDir.path().toLocal8Bit());
    const std::pair<const char*, std::function<std::unique_ptr<QDialog>()>> dialogs[] = {
        {"About box", [] { return std::make_unique<TAboutBox>(); }},
        {"settings", [] { return std::make_unique<TConfigDlg>(); }},
        {"result",
         [] {
             auto window = std::make_unique<TConfirm1Dlg>();
             window->ShowResult(false);
             return window;
         }},
        {"port choice", [] { return std::make_unique<TOpenCom1Dlg>(); }},
        {"re-write setting", [] { return std::make_unique<TConfErrDlg>(); }},
        {"COM port setting", [] { return std::make_unique<TPortSetDlg>(); }},
        {"scan progress", [] { return std::make_unique<TGuage1Dlg>(); }},
        {"serial devices", [] { return std::make_unique<SerialDeviceListDlg>(); }},
    };
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        const std::unique_ptr<QDialog> dialog = make();
        EXPECT_EQ(JapaneseAmong(ShownTexts(*dialog)), "");
    }
    SerialDeviceListDlg list;
    EXPECT_EQ(list.Table->horizontalHeaderItem(0)->text(), QStringLiteral("Device"));
    EXPECT_EQ(list.Table->item(0, 2)->text(), QStringLiteral("Link in VK6_COM_DIR"));
    TConfErrDlg reWrite;
    EXPECT_TRUE(
        reWrite.Memo1->toPlainText().startsWith(QStringLiteral("If the write failed:\n  - tick the box")));
    EXPECT_EQ(reWrite.CancelBtn->text(), QStringLiteral("Cancel"));
    if (hadComDir)
        qputenv("VK6_COM_DIR", previousComDir);
    else
        qunsetenv("VK6_COM_DIR");
}

}  // namespace
