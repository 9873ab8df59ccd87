// FormShow's start-up work: port choice, reader scan and readiness check, with and without a simulated R/W.
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <memory>
#include <set>

#include "sim/simulator.h"
#include "tests/app/main_window_fixture.h"
#include "writer/port/device_lock.h"

namespace {

class StartupConnectionTest : public MainWindowTest {
  protected:
    void ShowAndSettle() {
        form.show();
        QApplication::processEvents();  // the queued FormShow
        QApplication::processEvents();  // a close it asked for
    }
    bool FarmEnabled() { return form.menu(QStringLiteral("MnFarm"))->menuAction()->isEnabled(); }

    // A simulated R/W on COM31, the only port the window lists; the link directory is the test's own.
    vk6sim::Simulator& StartSimOnCom31(vk6sim::SimConfig config) {
        config.wireTiming = false;
        config.comDir = comDir.path().toStdString();
        config.comNumber = 31;
        sim = std::make_unique<vk6sim::Simulator>(config);
        sim->start();
        qputenv("VK6_COM_DIR", comDir.path().toLocal8Bit());
        form.controller()->Reader().SetSystemPorts([] { return QStringList{QStringLiteral("COM31")}; });
        return *sim;
    }
    void TearDown() override {
        if (sim) sim->stop();
        qputenv("VK6_COM_DIR", previousComDir);
        MainWindowTest::TearDown();
    }

    QTemporaryDir comDir;
    const QByteArray previousComDir = qgetenv("VK6_COM_DIR");
    std::unique_ptr<vk6sim::Simulator> sim;
};

TEST_F(StartupConnectionTest, NoReaderDisablesTheUpdateCommand) {
    form.settings().main.debugDisplay = false;
    ShowAndSettle();
    EXPECT_EQ(portChoicesShown, 1);
    EXPECT_FALSE(form.TB_Write->isEnabled());
    EXPECT_FALSE(FarmEnabled());
    EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("R/Wモジュールが見つかりませんでした。"),
                                       QStringLiteral("R/Wの接続を確認してください。")}));
    EXPECT_FALSE(form.controller()->ReaderReady());
    // The pop-up's 書込 is greyed with the menu: F9 starts nothing and asks nothing.
    EXPECT_FALSE(form.action(QStringLiteral("MnProgram"))->isEnabled());
    QTest::keyClick(&form, Qt::Key_F9);
    EXPECT_TRUE(messages.empty());
}

TEST_F(StartupConnectionTest, CancelClosesTheWindowWithoutTheReadinessCheck) {
    answerPortChoice = [](TOpenCom1Dlg&) { return int(QDialog::Rejected); };
    ShowAndSettle();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.controller(), nullptr);
    EXPECT_EQ(LogLines(), QStringList{});
}

TEST_F(StartupConnectionTest, FindsTheSimulatedReaderAndKeepsTheUpdateCommand) {
    vk6sim::SimConfig config;
    config.readerSpeed = 38400;
    StartSimOnCom31(config);
    form.settings().main.debugDisplay = false;
    answerPortChoice = [](TOpenCom1Dlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("シリアルポートのオープン"));
        EXPECT_EQ(dialog.LBComPort->currentItem()->text(), QStringLiteral("COM31"));
        dialog.CBAutoCheck->setChecked(true);
        return int(QDialog::Accepted);
    };
    ShowAndSettle();
    EXPECT_TRUE(form.TB_Write->isEnabled());
    EXPECT_TRUE(FarmEnabled());
    EXPECT_TRUE(form.controller()->ReaderReady());
    const QStringList log = LogLines();
    EXPECT_TRUE(log.contains(QStringLiteral("Find VK6 R/W ")));
    EXPECT_TRUE(log.contains(QStringLiteral("PORT   : 31")));
    EXPECT_TRUE(log.contains(QStringLiteral("Speed  : 38400")));
    EXPECT_TRUE(log.contains(QStringLiteral("Module : M517H9   ")));
    EXPECT_EQ(form.settings().block.portNumber, 31);
    EXPECT_EQ(form.settings().block.speed, 38400);
    form.close();
}

// A device lock that cannot be taken (here: no lock directory) refuses the port in the window too: the
// start-up scan says why, once for the port rather than once per speed, and the R/W receives nothing.
TEST_F(StartupConnectionTest, ALockThatCannotBeTakenRefusesThePortSayingWhyOnce) {
    vk6sim::Simulator& simulator = StartSimOnCom31({});
    const QByteArray previousLockDir = qgetenv(kLockDirVar);
    qputenv(kLockDirVar, "/nonexistent");
    ShowAndSettle();
    qputenv(kLockDirVar, previousLockDir);
    EXPECT_FALSE(form.controller()->ReaderReady());
    const QString device = RealDevicePath(QString::fromStdString(simulator.slavePath()));
    const QString refusal = QStringLiteral(
                                "COM31がオープン出来ません!!\n\n  COM31 (%1) をロックできません: "
                                "/nonexistent/%2: No such file or "
                                "directory。")
                                .arg(device, LockFileName(device));
    std::vector<QString> refusals;
    for (const auto& message : messages)
        if (message.text.startsWith(QStringLiteral("COM31がオープン出来ません!!")))
            refusals.push_back(message.text);
    EXPECT_EQ(refusals, std::vector<QString>{refusal});
    EXPECT_EQ(simulator.stats().bytesReceived, 0u);
    form.close();
}

// A module of another model answers the scan: the box says it is not supported, the log keeps that and
// names the model, and no way of starting the update is left enabled.
TEST_F(StartupConnectionTest, UnsupportedModuleIsLoggedAndTheUpdateCommandGreyed) {
    vk6sim::SimConfig config;
    config.model = "M517H7   ";
    StartSimOnCom31(config);
    form.settings().main.debugDisplay = false;
    ShowAndSettle();
    EXPECT_FALSE(form.controller()->ReaderReady());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              QStringLiteral("対応外のR/Wモジュールです。お使いのRW対応のツールをお使いください。"));
    const QStringList log = LogLines();
    EXPECT_TRUE(log.contains(QStringLiteral("Module : M517H7   ")));
    EXPECT_TRUE(log.contains(
        QStringLiteral("対応外のR/Wモジュールのため、アップデートできません（機種名: M517H7）。")))
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(form.TB_Write->isEnabled());
    EXPECT_FALSE(FarmEnabled());
    EXPECT_FALSE(form.action(QStringLiteral("MnProgram"))->isEnabled());
    QTest::keyClick(&form, Qt::Key_F9);
    QTest::keyClick(&form, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(LogLines(), log);
    form.close();
}

}  // namespace

namespace {

// While the start-up scan waits for a module that does not answer, the user presses F9 and closes the
// window: the update command is not started under the scan, the scan stops at its next safe point and the
// window then closes (it used to release the controller under the scan and crash).
TEST_F(StartupConnectionTest, CloseDuringTheScanStopsItAndClosesWithoutACrash) {
    vk6sim::SimConfig config;
    config.faults.silent = true;
    vk6sim::Simulator& sim = StartSimOnCom31(config);

    bool asked = false;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (asked || form.controller() == nullptr || !form.controller()->Link().InWait()) return;
        asked = true;
        QTest::keyClick(&form, Qt::Key_F9);
        form.close();
    });
    user.start();
    form.show();
    for (int i = 0; i < 400 && form.isVisible(); ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
    user.stop();

    EXPECT_TRUE(asked) << "the scan never waited";
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.controller(), nullptr);
    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();  // no update, no "not found" box
    // A whole scan of one silent port tries four speeds; the stop ended it after the first.
    std::set<uint32_t> speeds;
    for (const auto& frame : sim.frameLog()) speeds.insert(frame.lineSpeed);
    EXPECT_EQ(speeds.size(), 1u);
}

}  // namespace

namespace {

// Ways an operator closes the scan's progress window: its close box (the window manager's close) or Esc.
struct ProgressClose {
    const char* name;
    void (*close)(QDialog&);
};

class ProgressCloseTest : public StartupConnectionTest,
                          public ::testing::WithParamInterface<ProgressClose> {};

QDialog* VisibleProgressWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("Guage1Dlg") && widget->isVisible())
            return qobject_cast<QDialog*>(widget);
    return nullptr;
}

// While the scan waits for a module that does not answer, the operator closes its progress window: the
// scan stops at its next safe point (no other speed, no other port, so no box for a port it never reached),
// the log says so, and the update command stays greyed; the window itself stays open.
TEST_P(ProgressCloseTest, ClosingTheScansProgressWindowStopsTheScan) {
    vk6sim::SimConfig config;
    config.faults.silent = true;
    vk6sim::Simulator& simulator = StartSimOnCom31(config);
    // COM32 has no device: a scan that went on would stop at its box.
    form.controller()->Reader().SetSystemPorts([] {
        return QStringList{QStringLiteral("COM31"), QStringLiteral("COM32")};
    });
    answerPortChoice = [](TOpenCom1Dlg& dialog) {
        dialog.CBAutoCheck->setChecked(true);
        return int(QDialog::Accepted);
    };
    form.settings().main.debugDisplay = false;
    bool closed = false;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (closed || form.controller() == nullptr || !form.controller()->Link().InWait()) return;
        if (QDialog* progress = VisibleProgressWindow()) {
            closed = true;
            GetParam().close(*progress);
        }
    });
    user.start();
    ShowAndSettle();
    user.stop();

    ASSERT_TRUE(closed) << "the scan never waited with its progress window shown";
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(VisibleProgressWindow(), nullptr);
    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
    std::set<uint32_t> speeds;
    for (const auto& frame : simulator.frameLog()) speeds.insert(frame.lineSpeed);
    EXPECT_EQ(speeds.size(), 1u) << "the scan went on after its window was closed";
    EXPECT_EQ(LogLines(), QStringList{QStringLiteral("R/Wの検索を中止しました。R/Wは見つかっていません。")});
    EXPECT_FALSE(form.controller()->ReaderReady());
    EXPECT_FALSE(form.TB_Write->isEnabled());
    EXPECT_FALSE(FarmEnabled());
    EXPECT_FALSE(form.action(QStringLiteral("MnProgram"))->isEnabled());
    form.close();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ProgressCloseTest,
    ::testing::Values(ProgressClose{"CloseBox", [](QDialog& d) { d.close(); }},
                      ProgressClose{"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The boxes of ports that would not open, by what the scan found.
std::vector<QString> OpenFailureBoxes(const std::vector<ShownMessage>& messages) {
    std::vector<QString> boxes;
    for (const auto& message : messages)
        if (message.text.contains(QStringLiteral("がオープン出来ません!!"))) boxes.push_back(message.text);
    return boxes;
}

// Auto Check over ports that do not open and nothing found: one box at the end names every such port and
// why (it used to stop the scan with a box per port and speed); the log has each port's failure once.
TEST_F(StartupConnectionTest, AutoCheckShowsOneBoxForEveryPortThatWouldNotOpen) {
    qputenv("VK6_COM_DIR", comDir.path().toLocal8Bit());  // neither port has a device there
    form.controller()->Reader().SetSystemPorts([] {
        return QStringList{QStringLiteral("COM150"), QStringLiteral("COM151")};
    });
    answerPortChoice = [](TOpenCom1Dlg& dialog) {
        dialog.CBAutoCheck->setChecked(true);
        return int(QDialog::Accepted);
    };
    form.settings().main.debugDisplay = false;
    ShowAndSettle();

    const std::vector<QString> boxes = OpenFailureBoxes(messages);
    ASSERT_EQ(boxes.size(), 1u);
    const QString box = boxes[0];
    EXPECT_TRUE(box.startsWith(QStringLiteral("COM150がオープン出来ません!!"))) << box.toStdString();
    EXPECT_EQ(box.count(QStringLiteral("COM150がオープン出来ません!!")), 1) << box.toStdString();
    EXPECT_EQ(box.count(QStringLiteral("COM151がオープン出来ません!!")), 1) << box.toStdString();
    EXPECT_LT(box.indexOf(QStringLiteral("COM150")), box.indexOf(QStringLiteral("COM151")));
    EXPECT_EQ(messages.front().logWhenShown.filter(QStringLiteral("がオープン出来ません!!")).size(), 2)
        << "each port's failure is in the log before the box";
    EXPECT_FALSE(FarmEnabled());
    form.close();
}

// The R/W answers on another port: the failing port's reason is in the log, and no box interrupts anything.
TEST_F(StartupConnectionTest, AutoCheckThatFindsTheReaderLogsThePortThatWouldNotOpen) {
    StartSimOnCom31({});
    form.controller()->Reader().SetSystemPorts([] {
        return QStringList{QStringLiteral("COM150"), QStringLiteral("COM31")};
    });
    answerPortChoice = [](TOpenCom1Dlg& dialog) {
        dialog.CBAutoCheck->setChecked(true);
        return int(QDialog::Accepted);
    };
    form.settings().main.debugDisplay = false;
    ShowAndSettle();
    EXPECT_TRUE(form.controller()->ReaderReady());
    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
    EXPECT_EQ(LogLines().filter(QStringLiteral("COM150がオープン出来ません!!")).size(), 1)
        << LogLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(LogLines().contains(QStringLiteral("PORT   : 31")));
    form.close();
}

// The chosen port alone (no Auto Check) that will not open: its one box, not one per speed tried.
TEST_F(StartupConnectionTest, AChosenPortThatWouldNotOpenGivesOneBox) {
    qputenv("VK6_COM_DIR", comDir.path().toLocal8Bit());
    form.controller()->Reader().SetSystemPorts([] { return QStringList{QStringLiteral("COM150")}; });
    form.settings().main.debugDisplay = false;
    ShowAndSettle();
    const std::vector<QString> boxes = OpenFailureBoxes(messages);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("COM150がオープン出来ません!!")))
        << boxes[0].toStdString();
    EXPECT_EQ(boxes[0].count(QStringLiteral("がオープン出来ません!!")), 1);
    form.close();
}

}  // namespace
