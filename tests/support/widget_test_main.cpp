// GoogleTest main for the widget tests (main window and port dialogs). They never need a screen: offscreen
// unless the caller says otherwise (CTest sets it too; test discovery at build time runs this without it).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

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
    // The window's sounds go to ALSA's null device ("default" and "null" are all the devices there are): the
    // same on every machine, with a sound card or without, and never out of a speaker.
    const QString alsaConfig = userSettings.filePath(QStringLiteral("asound.conf"));
    QFile config(alsaConfig);
    if (!config.open(QIODevice::WriteOnly) ||
        config.write("pcm.!default {\n    type null\n}\npcm.null {\n    type null\n}\n") < 0)
        return 1;
    config.close();
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(alsaConfig));
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    locks.Remove();
    return result;
}
