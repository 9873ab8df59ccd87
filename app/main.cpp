// vk6update: the desktop firmware update tool for the VK6 R/W.
#include <QApplication>
#include <QMessageBox>

#include "about_box.h"
#include "key_settings.h"
#include "rx_prog_app_form.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VK6Update"));
    QApplication::setApplicationVersion(ProductVersion());

    // A malformed code would only show up as a refused update much later; stop here and name it.
    const KeySettingsResult keys = LoadKeySettingsFromProcessEnvironment();
    if (!keys.keys) {
        QMessageBox::critical(nullptr, QStringLiteral("VK6Update"), keys.error);
        return 1;
    }

    TRXProgAppForm form(*keys.keys);
    TAboutBox about(&form);
    form.SetAboutBox(&about);
    form.show();
    return QApplication::exec();
}
