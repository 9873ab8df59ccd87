// vk6update: the desktop firmware update tool for the VK6 R/W.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <cstdio>
#include <cstring>

#include "app/about_box.h"
#include "app/language_setting.h"
#include "app/qt_translations.h"
#include "app/remembered_settings.h"
#include "app/rx_prog_app_form.h"
#include "app/window_options.h"
#include "services/language.h"
#include "writer/key_settings.h"

namespace {

void PrintLine(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// An error before the window: on stderr, and in a message box for a start from the desktop's menu.
int RefuseStart(const QString& error) {
    PrintLine(stderr, QStringLiteral("vk6update: %1\n").arg(error));
    QMessageBox::critical(nullptr, QStringLiteral("VK6Update"), error);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --version answer without a display.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            PrintLine(stdout, WindowHelpText());
            return 0;
        }
        if (!std::strcmp(argv[i], "--version")) {
            PrintLine(stdout, QStringLiteral("vk6update %1\n").arg(ProductVersion()));
            return 0;
        }
    }

#ifdef Q_OS_LINUX
    // Without a display Qt would abort on its platform plugin; say what to use instead. A platform given
    // outright (offscreen, a VNC server) is Qt's business.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        PrintLine(stderr,
                  QStringLiteral("vk6update: the window needs a display (DISPLAY or WAYLAND_DISPLAY); "
                                 "vk6update-cli is the tool without one\n"));
        return 1;
    }
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VK6Update"));
    QApplication::setApplicationVersion(ProductVersion());
    // The icon the desktop's menu shows (packaging/icons), also on the window and its task-bar entry; 16 and
    // 24 px are the simplified drawing.
    QIcon icon;
    for (const int size : {16, 24, 32, 64, 256})
        icon.addFile(QStringLiteral(":/vk6/icons/vk6update-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("vk6update"));

    const WindowOptions options = ParseWindowOptions(QApplication::arguments().mid(1));
    if (!options.error.isEmpty()) {
        PrintLine(stderr, QStringLiteral("vk6update: %1\nTry 'vk6update --help'.\n").arg(options.error));
        return 2;
    }
    // A remembered choice that no longer reads as a language is left out, not held against the start.
    QString remembered = RememberedLanguage();
    if (!remembered.isEmpty() && !LanguageFromCode(remembered)) {
        PrintLine(stderr, QStringLiteral("vk6update: ignoring the saved language '%1'\n").arg(remembered));
        remembered.clear();
    }
    const LanguagePick language =
        PickLanguage(options.language, qEnvironmentVariable(kLanguageVar), remembered);
    if (!language.error.isEmpty()) return RefuseStart(language.error);
    if (!InstallToolTranslations(app, language.language))
        PrintLine(stderr, QStringLiteral("vk6update: the English translation is missing from this build\n"));
    // Qt's own texts (standard buttons, dialog boxes) in the window's language; English is Qt's own.
    if (language.language == Language::Japanese) InstallQtJapanese(app);

    // A malformed code would only show up as a refused update much later; stop here and name it.
    const KeySettingsResult keys = LoadKeySettingsFromProcessEnvironment();
    if (!keys.keys) return RefuseStart(keys.error);

    TRXProgAppForm form(*keys.keys);
    form.SetLanguage(language.language);
    ApplyRememberedSettings(form);
    TAboutBox about(&form);
    form.SetAboutBox(&about);
    form.show();
    return QApplication::exec();
}
