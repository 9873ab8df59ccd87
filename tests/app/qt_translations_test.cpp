// Qt's own buttons speak Japanese like the rest of the window.
#include "app/qt_translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

TEST(QtTranslations, StandardButtonsOfMessageBoxesAndButtonBoxesAreJapanese) {
    QTranslator* translator = InstallQtJapanese(*QCoreApplication::instance());
    ASSERT_NE(translator, nullptr) << "qtbase_ja.qm not found: scripts/setup-debian.sh installs it";
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    QDialogButtonBox buttons(QDialogButtonBox::Close);
    const QString yes = box.button(QMessageBox::Yes)->text();
    const QString no = box.button(QMessageBox::No)->text();
    const QString close = buttons.button(QDialogButtonBox::Close)->text();
    // Other tests of this program expect Qt's texts as they come.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_EQ(yes, QStringLiteral("はい(&Y)"));
    EXPECT_EQ(no, QStringLiteral("いいえ(&N)"));
    EXPECT_EQ(close, QStringLiteral("閉じる"));
}
