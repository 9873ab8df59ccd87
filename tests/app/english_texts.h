// The window in English: switching the tool's translations for a test, and finding Japanese left over in
// what a window shows.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>
#include <QWidget>
#include <string>

#include "services/language.h"

// Switches the tool to English; true when the window's translation is then in force (the install's own
// result also speaks for the writer library's part, which the window's tests do not depend on).
inline bool InstallEnglish() {
    InstallToolTranslations(*QCoreApplication::instance(), Language::English);
    return QCoreApplication::translate("TRXProgAppForm", "VK6 ファームウェアアップデート") ==
           QLatin1String("VK6 Firmware Update");
}

// A base listed before the window's fixture: the translations are in force before the window builds its
// texts, and gone again when the test ends, whether it passed or not.
struct EnglishInForce {
    EnglishInForce() : installed(InstallEnglish()) {}
    ~EnglishInForce() { RemoveToolTranslations(); }
    bool installed;
};

// Kana, kanji, Japanese punctuation and the full- and half-width forms all lie at or above U+3000.
inline bool HasJapanese(const QString& text) {
    for (const QChar ch : text)
        if (ch.unicode() >= 0x3000) return true;
    return false;
}

// Every text a window shows: its caption, and the tool tips, captions, titles, tabs, headers, cells, list
// items and read-only text of its children.
inline QStringList ShownTexts(QWidget& window) {
    QStringList texts{window.windowTitle(), window.toolTip()};
    for (QWidget* w : window.findChildren<QWidget*>()) {
        texts << w->toolTip();
        if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) texts << button->text();
        if (auto* group = qobject_cast<QGroupBox*>(w)) texts << group->title();
        if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) texts << edit->toPlainText();
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
        if (auto* table = qobject_cast<QTableWidget*>(w)) {
            for (int c = 0; c < table->columnCount(); ++c)
                if (const QTableWidgetItem* header = table->horizontalHeaderItem(c)) texts << header->text();
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    if (const QTableWidgetItem* cell = table->item(r, c)) texts << cell->text();
        }
    }
    texts.removeAll(QString());
    return texts;
}

// The texts with Japanese in them, one a line (readable in a failure message); empty when there are none.
inline std::string JapaneseAmong(const QStringList& texts) {
    QStringList japanese;
    for (const QString& text : texts)
        if (HasJapanese(text)) japanese << text;
    return japanese.join(QLatin1Char('\n')).toStdString();
}
