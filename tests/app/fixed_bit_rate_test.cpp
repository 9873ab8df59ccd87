// The production-line menu's fixed bit rate, end to end: a link that does not carry the fast rate the
// automatic choice took, the log's advice to fix a slower rate, that rate chosen in the menu, and the
// update after the power cycle and restart the advice asks for.
#include <QApplication>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <set>

#include "sim/sample_firmware.h"
#include "tests/app/sim_window_fixture.h"

namespace {

class FixedBitRateWindowTest : public SimWindowTest {
  protected:
    FixedBitRateWindowTest() {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
    }

    // The rate the log's advice asks to fix, or 0 when no line asks for one.
    int AdvisedFixedRate() {
        static const QRegularExpression advice(QStringLiteral("ビットレートを (\\d+) bit/s に固定して"));
        for (const QString& line : LogLines())
            if (const QRegularExpressionMatch match = advice.match(line); match.hasMatch())
                return match.captured(1).toInt();
        return 0;
    }

    // Line speeds of every frame the simulated R/W received.
    std::set<uint32_t> LineSpeeds() const {
        std::set<uint32_t> speeds;
        for (const auto& frame : sim->frameLog()) speeds.insert(frame.lineSpeed);
        return speeds;
    }

  private:
    QTemporaryDir settingsDir_;
};

TEST_F(FixedBitRateWindowTest, TheAdvisedFixedRateIsInTheMenuAndTheUpdateThenSucceeds) {
    vk6sim::SimConfig config;
    config.faults.garbleAbove = 500000;  // the rate the advice names is carried
    StartSimulator(config);
    ShowAndConnect();
    form.action(QStringLiteral("MnAutoBitRate"))->trigger();
    ASSERT_TRUE(form.settings().main.autoBitRate);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_F9);
    ASSERT_EQ(sim->romVersion(), vk6sim::kSampleVersionOld) << "the fast rate was carried after all";

    // The advice, to the letter: the rate it names is a choice of the production-line menu.
    const int advised = AdvisedFixedRate();
    ASSERT_EQ(advised, 500000) << LogLines().join(QLatin1Char('\n')).toStdString();
    QAction* item = form.action(QStringLiteral("MnBitRate%1").arg(advised));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(form.menu(QStringLiteral("MnLine"))
                    ->actions()
                    .contains(form.menu(QStringLiteral("MnFixedBitRate"))->menuAction()));
    EXPECT_EQ(item->text(), QStringLiteral("%1 bit/s").arg(advised));
    item->trigger();
    EXPECT_FALSE(form.action(QStringLiteral("MnAutoBitRate"))->isChecked());
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(LogLines().contains(QStringLiteral("ビットレートを %1 bit/s に固定しました。").arg(advised)));
    form.close();

    // The R/W's power cycled and the program started again: the fixed rate is remembered.
    sim->stop();
    StartSimulator(config);
    TRXProgAppForm restarted(DefaultKeySettings());
    restarted.SetModalRunner([](QDialog&) { return int(QDialog::Accepted); });
    restarted.SetResultWindowConfirm([](TConfirm1Dlg&) {});
    restarted.settings().block.portNumber = kCom;
    restarted.settings().main.resetWaitMs = 20;
    restarted.RestoreLineSettings();
    restarted.controller()->Reader().SetSystemPorts(
        [] { return QStringList{QStringLiteral("COM%1").arg(kCom)}; });
    restarted.show();
    QApplication::processEvents();  // the queued start-up connection
    ASSERT_TRUE(restarted.controller()->ReaderReady());
    EXPECT_TRUE(restarted.action(QStringLiteral("MnBitRate%1").arg(advised))->isChecked());
    restarted.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&restarted));
    QTest::keyClick(&restarted, Qt::Key_F9);

    EXPECT_EQ(restarted.LastFailureStage(), FailureStage::None);
    EXPECT_EQ(sim->romVersion(), vk6sim::kSampleVersionNew)
        << restarted.logWidget()->toPlainText().toStdString();
    const std::set<uint32_t> speeds = LineSpeeds();
    EXPECT_TRUE(speeds.count(static_cast<uint32_t>(advised))) << "the module was written at another rate";
    EXPECT_FALSE(speeds.count(1000000u)) << "the automatic choice was tried again";
    restarted.close();
}

}  // namespace
