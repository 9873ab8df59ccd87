// GoogleTest main for the widget tests (main window and port dialogs). They never need a screen: offscreen
// unless the caller says otherwise (CTest sets it too; test discovery at build time runs this without it).
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "tests/support/private_lock_dir.h"

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Tests close windows; the process ends when the tests do.
    QApplication::setQuitOnLastWindowClosed(false);
    PrivateLockDir locks;
    // What the window remembers for the next start (language, production-line switches) stays in the
    // run's own directory, never in the user's settings file.
    QTemporaryDir userSettings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userSettings.path());
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    locks.Remove();
    // Qt 6.4's shared sound cache can deadlock in its exit-time destructor while its loader thread still
    // decodes a sound a window asked for moments before; a short test process ends right then.
    std::fflush(nullptr);
    std::_Exit(result);
}
