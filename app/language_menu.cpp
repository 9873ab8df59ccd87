// The file menu's language items: each language named in itself, the one in force checked.
#include <QActionGroup>
#include <QMenu>

#include "app/language_setting.h"
#include "app/rx_prog_app_form.h"

namespace {
struct LanguageItem {
    const char* name;
    const char* caption;  // the language's own name, the same in either window
    Language language;
};
constexpr LanguageItem kLanguageItems[] = {
    {"MnLangJa", "日本語", Language::Japanese},
    {"MnLangEn", "English", Language::English},
};
}  // namespace

void TRXProgAppForm::AddLanguageMenu(QMenu* file) {
    QMenu* menu = AddMenu(file, "MnLanguage", tr("言語 (Language)"));
    auto* group = new QActionGroup(menu);
    for (const LanguageItem& row : kLanguageItems) {
        QAction* item = AddItem(menu, row.name, QString::fromUtf8(row.caption));
        item->setCheckable(true);
        item->setChecked(row.language == Language::Japanese);
        group->addAction(item);
        const Language language = row.language;
        connect(item, &QAction::triggered, this, [this, language] { LanguageChosen(language); });
    }
}

void TRXProgAppForm::SetLanguage(Language language) {
    for (const LanguageItem& row : kLanguageItems)
        action(QString::fromLatin1(row.name))->setChecked(row.language == language);
}

void TRXProgAppForm::LanguageChosen(Language language) {
    RememberLanguage(language);
    // Said in the language chosen as well, so that a user who picked the other one by mistake can read it.
    const QString notice = language == Language::English
                               ? QStringLiteral(
                                     "表示言語は次回の起動から英語になります。\n"
                                     "The window will be in English from the next start.")
                               : QStringLiteral(
                                     "表示言語は次回の起動から日本語になります。\n"
                                     "The window will be in Japanese from the next start.");
    ShowMessage(notice, MessageKind::Plain);
}
