// The file menu's production-line items: each switch of the update run, kept for the next start and
// shown checked wherever it was set.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

#include "app/config_dlg.h"
#include "app/line_settings.h"
#include "tests/app/main_window_fixture.h"
#include "writer/audit_log.h"

namespace {

class LineMenuTest : public MainWindowTest {
  protected:
    LineMenuTest() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path()); }

    static MainWindowSettings Remembered() {
        MainWindowSettings main;
        LoadLineSettings(main);
        return main;
    }

  private:
    QTemporaryDir settingsDir_;
};

TEST_F(LineMenuTest, EachItemSwitchesItsSettingAndIsRememberedForTheNextStart) {
    const struct {
        const char* item;
        bool MainWindowSettings::*flag;
    } items[] = {{"MnSkipIfCurrent", &MainWindowSettings::skipIfCurrent},
                 {"MnVerifyReadback", &MainWindowSettings::verifyReadback},
                 {"MnAutoBitRate", &MainWindowSettings::autoBitRate},
                 {"MnAuditLog", &MainWindowSettings::auditLog}};
    for (const auto& row : items) {
        QAction* item = form.action(QString::fromLatin1(row.item));
        ASSERT_NE(item, nullptr) << row.item;
        EXPECT_TRUE(item->isCheckable());
        EXPECT_FALSE(item->isChecked()) << row.item << ": off unless asked";
        EXPECT_FALSE(Remembered().*row.flag);

        item->trigger();
        EXPECT_TRUE(item->isChecked());
        EXPECT_TRUE(form.settings().main.*row.flag) << row.item;
        EXPECT_TRUE(Remembered().*row.flag) << row.item;

        item->trigger();
        EXPECT_FALSE(form.settings().main.*row.flag) << row.item;
        EXPECT_FALSE(Remembered().*row.flag) << row.item;
    }
}

TEST_F(LineMenuTest, TheAuditItemSaysWhereTheTrailGoes) {
    form.action(QStringLiteral("MnAuditLog"))->trigger();
    const QString file = QDir::toNativeSeparators(DefaultAuditLogFile());
    EXPECT_EQ(LogLines(), QStringList{QStringLiteral("監査ログの記録先: ") + file});
    EXPECT_EQ(form.action(QStringLiteral("MnAuditLog"))->statusTip(), file);
}

TEST_F(LineMenuTest, TheSettingsDialogMovesTheChecksAndIsRemembered) {
    RunConfig(
        [](TConfigDlg& dialog) {
            dialog.CBAutoBitRate->setChecked(true);
            dialog.CBAuditLog->setChecked(true);
            dialog.EdAuditLogFile->setText(QStringLiteral("/srv/line/audit.jsonl"));
        },
        true);
    EXPECT_FALSE(form.action(QStringLiteral("MnSkipIfCurrent"))->isChecked());
    EXPECT_TRUE(form.action(QStringLiteral("MnAutoBitRate"))->isChecked());
    EXPECT_TRUE(form.action(QStringLiteral("MnAuditLog"))->isChecked());
    EXPECT_EQ(form.action(QStringLiteral("MnAuditLog"))->statusTip(),
              QDir::toNativeSeparators(QStringLiteral("/srv/line/audit.jsonl")));
    const MainWindowSettings remembered = Remembered();
    EXPECT_FALSE(remembered.skipIfCurrent);
    EXPECT_TRUE(remembered.autoBitRate);
    EXPECT_TRUE(remembered.auditLog);
    EXPECT_EQ(remembered.auditLogFile, QStringLiteral("/srv/line/audit.jsonl"));
}

}  // namespace
