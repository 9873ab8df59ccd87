// The file menu's production-line items: each switch of the update run, kept for the next start and
// shown checked wherever it was set.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

#include "app/config_dlg.h"
#include "app/line_settings.h"
#include "services/audit_log.h"
#include "tests/app/main_window_fixture.h"
#include "writer/boot/bit_rate_choice.h"

namespace {

// Triggers the production-line menu's actions and the settings dialog, then compares three places
// that must agree: the form's settings, the checked state of the actions, and what a fresh load
// from the settings file returns. The constructor points QSettings at a temporary directory, so
// each test starts with nothing remembered and the user's own settings stay untouched. Where a
// setting also reaches the controller or the log, that is checked too. A second window built
// within a test stands for the next start of the program.
class LineMenuTest : public MainWindowTest {
  protected:
    LineMenuTest() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path()); }

    static MainWindowSettings Remembered() { return RememberedSettings().main; }
    // Loads into a new WriterSettings, so the result shows what was stored and not what the form
    // holds in memory. A value that is missing or not taken over keeps its default.
    static WriterSettings RememberedSettings() {
        WriterSettings settings;
        LoadLineSettings(settings);
        return settings;
    }

  private:
    QTemporaryDir settingsDir_;
};

TEST_F(LineMenuTest, EachItemSwitchesItsSettingAndIsRememberedForTheNextStart) {
    const struct {
        const char* item;
        // A pointer to member lets one loop check the same flag in the form's settings and in the
        // remembered ones.
        bool MainWindowSettings::*flag;
    } items[] = {{"MnSkipIfCurrent", &MainWindowSettings::skipIfCurrent},
                 {"MnVerifyReadback", &MainWindowSettings::verifyReadback},
                 {"MnAutoBitRate", &MainWindowSettings::autoBitRate},
                 {"MnProveFixedBitRate", &MainWindowSettings::proveFixedBitRate},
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

        // The second trigger switches the item off again, which must be remembered as well, and
        // leaves the next row with all items off.
        item->trigger();
        EXPECT_FALSE(form.settings().main.*row.flag) << row.item;
        EXPECT_FALSE(Remembered().*row.flag) << row.item;
    }
}

TEST_F(LineMenuTest, TheAuditItemSaysWhereTheTrailGoes) {
    form.action(QStringLiteral("MnAuditLog"))->trigger();
    const QString file = QDir::toNativeSeparators(DefaultAuditLogFile());
    // The whole log is compared, so switching the audit on must write this one line and nothing
    // else.
    EXPECT_EQ(LogLines(), QStringList{QStringLiteral("監査ログの記録先: ") + file});
    EXPECT_EQ(form.action(QStringLiteral("MnAuditLog"))->statusTip(), file);
}

TEST_F(LineMenuTest, TheSettingsDialogMovesTheChecksAndIsRemembered) {
    // The skip setting is left alone in the dialog; the checks below use it to show that accepting
    // changes only what was edited.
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

// Every rate the log's advice can name is a choice of its own: choosing it switches the automatic choice
// off, reaches the controller at once and is the rate of the next start; one rate is checked at a time, and
// none while the rate is chosen automatically.
TEST_F(LineMenuTest, EachFixedRateIsAChoiceThatTurnsTheAutomaticChoiceOffAndIsRemembered) {
    const std::vector<int32_t> rates = StandardBitRates();
    ASSERT_EQ(rates.front(), 1000000);
    ASSERT_EQ(rates.back(), 9600);
    for (const int32_t rate : rates) {
        SCOPED_TRACE(rate);
        // trigger() toggles, so this switches the automatic choice on only because it is off here:
        // at first by default, later because the fixed rate chosen in the pass before turned it
        // off.
        form.action(QStringLiteral("MnAutoBitRate"))->trigger();
        ASSERT_TRUE(form.settings().main.autoBitRate);
        for (const int32_t other : rates)
            EXPECT_FALSE(form.action(QStringLiteral("MnBitRate%1").arg(other))->isChecked()) << other;

        QAction* item = form.action(QStringLiteral("MnBitRate%1").arg(rate));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), QStringLiteral("%1 bit/s").arg(rate));
        item->trigger();
        EXPECT_FALSE(form.settings().main.autoBitRate);
        EXPECT_FALSE(form.action(QStringLiteral("MnAutoBitRate"))->isChecked());
        EXPECT_EQ(form.settings().block.newBitRate, rate);
        // The controller keeps block settings of its own, so the form's value alone would not show
        // that the rate reached it.
        EXPECT_EQ(form.controller()->Block().newBitRate, rate);
        for (const int32_t other : rates)
            EXPECT_EQ(form.action(QStringLiteral("MnBitRate%1").arg(other))->isChecked(), other == rate)
                << other;
        // The log is not cleared between the rates, so only its last line belongs to this choice.
        EXPECT_EQ(LogLines().constLast(),
                  QStringLiteral("ビットレートを %1 bit/s に固定しました。").arg(rate));
        EXPECT_EQ(RememberedSettings().block.newBitRate, rate);
        EXPECT_FALSE(RememberedSettings().main.autoBitRate);

        // Chosen again (a click on the checked item), it stays the choice.
        item->trigger();
        // Triggering a checked item on its own would normally uncheck it, which would leave no
        // rate marked in the menu.
        EXPECT_TRUE(item->isChecked());
        EXPECT_EQ(form.settings().block.newBitRate, rate);
    }
}

TEST_F(LineMenuTest, TheRememberedFixedRateIsTheControllersAtTheNextStart) {
    // Saves the rate through the first window; the second one can only get it from the settings
    // file.
    form.action(QStringLiteral("MnBitRate250000"))->trigger();
    TRXProgAppForm next(DefaultKeySettings());
    ASSERT_EQ(next.controller()->Block().newBitRate, 115200) << "the default before the settings are read";
    // The constructor does not read the file. This call has to come first, and it must fill the
    // form's settings, the controller and the menu checks together.
    next.RestoreLineSettings();
    EXPECT_EQ(next.settings().block.newBitRate, 250000);
    EXPECT_EQ(next.controller()->Block().newBitRate, 250000);
    EXPECT_TRUE(next.action(QStringLiteral("MnBitRate250000"))->isChecked());
    EXPECT_FALSE(next.action(QStringLiteral("MnAutoBitRate"))->isChecked());
}

// A settings file edited by hand: a rate the boot frame cannot carry is not taken over.
TEST_F(LineMenuTest, ARememberedRateThatNoFrameCarriesIsLeftOut) {
    // A zero, a negative number, a very large one and a word that is no number at all.
    for (const char* stored : {"0", "-9600", "99999999", "fast"}) {
        SCOPED_TRACE(stored);
        {
            // The inner block ends the object's life, and QSettings writes pending changes when it
            // is destroyed, so the value is stored before it is loaded below. The names and the
            // key have to be the ones LoadLineSettings reads: the expected 115200 is also the
            // default, so it would come out with nothing stored too.
            QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VK6Update"),
                               QStringLiteral("vk6update"));
            settings.setValue(QStringLiteral("line/fixedBitRate"), QString::fromLatin1(stored));
        }
        EXPECT_EQ(RememberedSettings().block.newBitRate, 115200);
    }
}

// The trail's file is chosen in the line menu (the settings dialog is hidden in a normal run): the choice
// is remembered, shown and said in the log; Cancel keeps the file as it was.
TEST_F(LineMenuTest, TheAuditFileIsChosenInTheLineMenu) {
    QTemporaryDir dir;
    const QString chosen = QDir(dir.path()).filePath(QStringLiteral("line-7.jsonl"));
    QString caption;
    // The captures refer to locals of this test, so the handler must not outlive it. Any other
    // dialog is cancelled, which leaves `caption` empty and fails the check after the trigger.
    answerDialog = [&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (files == nullptr) return int(QDialog::Rejected);
        caption = files->windowTitle();
        EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(files->testOption(QFileDialog::DontConfirmOverwrite)) << "the trail is appended to";
        files->selectFile(chosen);
        return int(QDialog::Accepted);
    };
    form.action(QStringLiteral("MnAuditLogFile"))->trigger();
    EXPECT_EQ(caption, QStringLiteral("監査ログの記録先"));
    EXPECT_EQ(form.settings().main.auditLogFile, chosen);
    EXPECT_EQ(Remembered().auditLogFile, chosen);
    // The tip of the audit item follows the chosen file although the audit itself was not switched
    // on.
    EXPECT_EQ(form.action(QStringLiteral("MnAuditLog"))->statusTip(), QDir::toNativeSeparators(chosen));
    EXPECT_EQ(LogLines(),
              QStringList{QStringLiteral("監査ログの記録先: ") + QDir::toNativeSeparators(chosen)});

    answerDialog = [](QDialog&) { return int(QDialog::Rejected); };
    form.action(QStringLiteral("MnAuditLogFile"))->trigger();
    EXPECT_EQ(form.settings().main.auditLogFile, chosen);
    // Still the one line from the first choice: Cancel adds nothing to the log.
    EXPECT_EQ(LogLines().size(), 1);
}

}  // namespace
