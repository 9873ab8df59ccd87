/*
 * Loads Qt's Japanese texts and installs them for the application, giving null if either step
 * fails.
 */
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* InstallQtJapanese(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    // Debian's qt6-translations-l10n, or the folder windeployqt fills beside the program.
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // The application is already the parent, so without this a failed translator would linger
        // until the application ends.
        delete translator;
        return nullptr;
    }
    return translator;
}
