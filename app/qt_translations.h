// Qt's own texts (standard buttons, dialog boxes) in Japanese, to match the window's texts.
#pragma once

class QCoreApplication;
class QTranslator;

// Installs Qt's Japanese translation from Qt's translations folder. Returns the installed translator (owned
// by the application), or nullptr when the translation is not there: Qt's texts then stay English.
QTranslator* InstallQtJapanese(QCoreApplication& app);
