// The command line of vk6update: --lang, --help and --version. Qt's own options (-platform and the like)
// are taken by QApplication before this sees the arguments.
#pragma once

#include <QString>
#include <QStringList>

struct WindowOptions {
    QString language;  // --lang as given; empty: not given
    bool help = false;
    bool version = false;
    QString error;  // a bad command line
};

// args without the program name.
WindowOptions ParseWindowOptions(const QStringList& args);
QString WindowHelpText();
