// vk6update: the desktop firmware update tool for the VK6 R/W.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "app/about_box.h"
#include "app/qt_translations.h"
#include "app/rx_prog_app_form.h"
#include "writer/key_settings.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VK6Update"));
    QApplication::setApplicationVersion(ProductVersion());
    InstallQtJapanese(app);

    // A malformed code would only show up as a refused update much later; stop here and name it.
    const KeySettingsResult keys = LoadKeySettingsFromProcessEnvironment();
    if (!keys.keys) {
        // Also on stderr: a start from a terminal or a launcher's log shows why nothing opened.
        std::fprintf(stderr, "vk6update: %s\n", qPrintable(keys.error));
        std::fflush(stderr);
        QMessageBox::critical(nullptr, QStringLiteral("VK6Update"), keys.error);
        return 1;
    }

    TRXProgAppForm form(*keys.keys);
    TAboutBox about(&form);
    form.SetAboutBox(&about);
    form.show();
    return QApplication::exec();
}
