// The main window against the simulated R/W, which runs in a thread of this process behind a COMn link.
#pragma once

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

#include "sim/simulator.h"
#include "tests/app/main_window_fixture.h"

class SimWindowTest : public MainWindowTest {
  protected:
    static constexpr int kCom = 23;

    SimWindowTest() {
        hadComDir_ = qEnvironmentVariableIsSet("VK6_COM_DIR");
        previousComDir_ = qgetenv("VK6_COM_DIR");
        qputenv("VK6_COM_DIR", comDir_.path().toLocal8Bit());
        form.settings().block.portNumber = kCom;
        form.settings().main.resetWaitMs = 20;  // the simulator restarts at once without wire timing
    }
    ~SimWindowTest() override {
        form.close();
        if (sim) sim->stop();
        if (hadComDir_)
            qputenv("VK6_COM_DIR", previousComDir_);
        else
            qunsetenv("VK6_COM_DIR");
    }

    void StartSimulator(vk6sim::SimConfig config = {}) {
        config.comDir = comDir_.path().toStdString();
        config.comNumber = kCom;
        sim = std::make_unique<vk6sim::Simulator>(config);
        sim->start();
    }

    // Shows the window; its start-up connection finds the simulated R/W on the one listed port.
    void ShowAndConnect() {
        form.controller()->Reader().SetSystemPorts(
            [] { return QStringList{QStringLiteral("COM%1").arg(kCom)}; });
        form.show();
        QApplication::processEvents();  // the queued start-up connection
        form.activateWindow();
        QApplication::processEvents();
        ASSERT_TRUE(form.controller()->ReaderReady()) << LogLines().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(form.settings().block.portNumber, kCom);
    }

    bool FarmEnabled() { return form.menu(QStringLiteral("MnFarm"))->menuAction()->isEnabled(); }

    std::unique_ptr<vk6sim::Simulator> sim;

  private:
    QTemporaryDir comDir_;
    bool hadComDir_ = false;
    QByteArray previousComDir_;
};
