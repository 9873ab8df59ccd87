// The settings dialog as run from the settings menu: what it shows, what OK stores, what Cancel keeps.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>

#include "app/number_edit.h"
#include "services/audit_log.h"
#include "tests/app/main_window_fixture.h"

namespace {

// What a user does: select the field's text and type over it.
void Type(NumberEdit* edit, const QString& text) {
    // Sends real keystrokes instead of setting a value, so the entry goes through the widget's own
    // key handling.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The same for a combo box. It has to be editable, since lineEdit() is null otherwise.
void Type(QComboBox* box, const QString& text) {
    box->lineEdit()->selectAll();
    // Needed for empty text: keyClicks then sends nothing, and only this Delete clears the box.
    QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(box->lineEdit(), text);
}

QString CheckedSpeed(const TConfigDlg& dialog) {
    const QAbstractButton* button = dialog.RGProgSpeedButtons->checkedButton();
    // No checked button gives an empty string, so the comparison fails with a readable message
    // instead of a null dereference.
    return button ? button->text() : QString();
}

}  // namespace

// RunConfig's last argument picks the answer: true leaves the dialog with OK, false with Cancel.
// Looking at the defaults needs no OK.
TEST_F(MainWindowTest, SettingsDialogShowsTheDefaults) {
    RunConfig(
        [](TConfigDlg& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("環境設定"));
            EXPECT_EQ(dialog.PageControl1->tabText(0), QStringLiteral("マイコン設定"));
            EXPECT_EQ(dialog.PageControl1->tabText(1), QStringLiteral("プログラム設定"));
            QStringList cpuItems;
            // Comparing the whole list pins the order as well, which other tests rely on when they
            // select by index: 0 is RX630, 1 is RX63T.
            for (int i = 0; i < dialog.CBSelCPU->count(); ++i) cpuItems.append(dialog.CBSelCPU->itemText(i));
            EXPECT_EQ(cpuItems, (QStringList{"RX630", "RX63T", "RX231"}));
            EXPECT_EQ(dialog.CBSelCPU->currentText(), QStringLiteral("RX231"));
            // This default is index 11, the one the cancel test expects in the controller's map.
            EXPECT_EQ(dialog.CBRomSize->currentText(), QStringLiteral("256K"));
            EXPECT_EQ(dialog.EdFreq->text(), QStringLiteral("13.56"));
            EXPECT_EQ(dialog.EdTeibai1->text(), QStringLiteral("4"));
            EXPECT_EQ(dialog.EdTeibai2->text(), QStringLiteral("2"));
            EXPECT_EQ(dialog.EdSpeed->text(), QStringLiteral("115200"));
            EXPECT_EQ(dialog.EdResTime->text(), QStringLiteral("1000"));
            EXPECT_EQ(CheckedSpeed(dialog), QStringLiteral("115.2kbps"));
            // One assertion serves all the boxes, so its message adds the object name to tell
            // which one failed.
            for (const QCheckBox* box :
                 {dialog.CBDispDebugInfo, dialog.CBDispTxInfo, dialog.CBDispRecInfo, dialog.CBInit,
                  dialog.CBInitScanMode, dialog.CBSkipIfCurrent, dialog.CBAutoBitRate, dialog.CBAuditLog})
                EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
            // The audit trail's file is offered in the user's data directory.
            EXPECT_EQ(QDir::fromNativeSeparators(dialog.EdAuditLogFile->text()), DefaultAuditLogFile());
            EXPECT_TRUE(dialog.OKBtn->isDefault());
        },
        false);
}

TEST_F(MainWindowTest, SettingsDialogOkStoresEveryControlAndUpdatesController) {
    RunConfig(
        [](TConfigDlg& dialog) {
            dialog.RGProgSpeedButtons->button(1)->click();
            dialog.CBDispTxInfo->setChecked(true);
            dialog.CBDispRecInfo->setChecked(true);
            Type(dialog.EdFreq, QStringLiteral("12.5"));
            Type(dialog.EdTeibai1, QStringLiteral("8"));
            Type(dialog.EdTeibai2, QStringLiteral("1"));
            Type(dialog.EdSpeed, QStringLiteral("57600.7"));
            Type(dialog.EdResTime, QStringLiteral("2500"));
            dialog.CBInit->setChecked(true);
            dialog.CBInitScanMode->setChecked(true);
            dialog.CBSkipIfCurrent->setChecked(true);
            dialog.CBAutoBitRate->setChecked(true);
            dialog.CBAuditLog->setChecked(true);
            dialog.EdAuditLogFile->setText(QStringLiteral("/tmp/line-7/audit.jsonl"));
            dialog.CBSelCPU->setCurrentIndex(0);
            dialog.CBRomSize->setCurrentIndex(14);
        },
        true);

    SerialTargetBlock block;
    block.rwSpeedIndex = 1;
    block.inputFrequencyMHz = 12.5f;
    block.ratio1 = 8;
    block.ratio2 = 1;
    block.newBitRate = 57600;
    block.cpuKind = cpu_kind::kRX630;
    block.romSizeIndex = 14;
    MainWindowSettings main;
    main.transmitLog = true;
    main.receiveLog = true;
    main.resetWaitMs = 2500;
    main.eepromRestore = true;
    main.scanModeInit = true;
    main.skipIfCurrent = true;
    main.autoBitRate = true;
    main.auditLog = true;
    main.auditLogFile = QStringLiteral("/tmp/line-7/audit.jsonl");

    EXPECT_EQ(form.settings().block, block);
    EXPECT_EQ(form.settings().main, main);
    EXPECT_EQ(form.controller()->Block(), block);
    EXPECT_EQ(form.controller()->Map(), TargetMapFor(cpu_kind::kRX630, 14));
    EXPECT_FALSE(form.controller()->Log().DebugDisplay());
    EXPECT_TRUE(form.controller()->Log().TransmitLog());
    EXPECT_TRUE(form.controller()->Log().ReceiveLog());
}

TEST_F(MainWindowTest, SettingsDialogCancelKeepsEverything) {
    const WriterSettings before = form.settings();
    RunConfig(
        [](TConfigDlg& dialog) {
            dialog.RGProgSpeedButtons->button(0)->click();
            for (QCheckBox* box : {dialog.CBDispDebugInfo, dialog.CBDispTxInfo, dialog.CBDispRecInfo,
                                   dialog.CBInit, dialog.CBInitScanMode, dialog.CBSkipIfCurrent})
                box->setChecked(true);
            for (NumberEdit* edit :
                 {dialog.EdFreq, dialog.EdTeibai1, dialog.EdTeibai2, dialog.EdSpeed, dialog.EdResTime})
                Type(edit, QStringLiteral("7"));
            dialog.CBSelCPU->setCurrentIndex(1);
            Type(dialog.CBRomSize, QStringLiteral("300K"));
        },
        false);

    EXPECT_EQ(form.settings().block, before.block);
    EXPECT_EQ(form.settings().main, before.main);
    EXPECT_EQ(form.controller()->Block(), before.block);
    EXPECT_EQ(form.controller()->Map(), TargetMapFor(cpu_kind::kRX231, 11));
    EXPECT_FALSE(form.controller()->Log().DebugDisplay());
    EXPECT_FALSE(form.controller()->Log().TransmitLog());
    EXPECT_FALSE(form.controller()->Log().ReceiveLog());
}

TEST_F(MainWindowTest, SettingsDialogRatiosKeepTheCutValue) {
    struct Case {
        const char* typed;
        uint8_t stored;
    };
    // 255.99 is the edge case: rounded it would be 256, which a uint8_t cannot hold, so it must be
    // accepted by its cut value. Likewise 4.9 becomes 4, not 5.
    const Case cases[] = {{"4.9", 4}, {"255.99", 255}, {"1", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        RunConfig(
            [&](TConfigDlg& dialog) {
                Type(dialog.EdTeibai1, QString::fromLatin1(c.typed));
                Type(dialog.EdTeibai2, QString::fromLatin1(c.typed));
            },
            true);
        EXPECT_EQ(form.settings().block.ratio1, c.stored);
        EXPECT_EQ(form.settings().block.ratio2, c.stored);
        EXPECT_EQ(form.controller()->Block().ratio1, c.stored);
    }
}

// A value its boot-frame field cannot carry is refused at OK with a message that names it and its range;
// the dialog comes back with the entry as typed and selected, and nothing is stored. Before, 1234.5 MHz
// reached the chip as 579.14 MHz.
TEST_F(MainWindowTest, SettingsDialogRefusesValuesTheBootFrameCannotCarry) {
    struct Case {
        const char* edit;
        const char* typed;
        const char* message;  // nullptr: stored as typed (cut to an integer except the frequency)
    };
    // Limits are paired with the first value past them. 655.35 fits a 16-bit count of hundredths
    // (65535), while 1234.5 would be 123450, whose low 16 bits are 57914, the 579.14 mentioned
    // above. In the same way 6553599 cut to hundreds is 65535, and 6553600 is one too many.
    const Case cases[] = {
        {"EdFreq", "655.35", nullptr},
        {"EdFreq", "655.36", "入力周波数 655.36MHz は範囲外です（0.00～655.35MHz）"},
        {"EdFreq", "1234.5", "入力周波数 1234.5MHz は範囲外です（0.00～655.35MHz）"},
        {"EdFreq", "0", nullptr},
        {"EdFreq", "-0.01", "入力周波数 -0.01MHz は範囲外です（0.00～655.35MHz）"},
        {"EdTeibai1", "255", nullptr},
        {"EdTeibai1", "256", "逓倍比１ 256 は範囲外です（1～255）"},
        {"EdTeibai1", "0", "逓倍比１ 0 は範囲外です（1～255）"},
        {"EdTeibai2", "260", "逓倍比２ 260 は範囲外です（1～255）"},
        {"EdTeibai2", "-1", "逓倍比２ -1 は範囲外です（1～255）"},
        {"EdSpeed", "6553599", nullptr},
        {"EdSpeed", "6553600", "通信スピード 6553600bps は範囲外です（100～6553599bps）"},
        {"EdSpeed", "99", "通信スピード 99bps は範囲外です（100～6553599bps）"},
        {"EdSpeed", "-115200", "通信スピード -115200bps は範囲外です（100～6553599bps）"},
        // Beyond 32 bits: once stored as its low 32 bits, 115200.
        {"EdSpeed", "4295082496", "通信スピード 4295082496bps は範囲外です（100～6553599bps）"},
    };
    // Brings fields of different types to double so that one comparison serves them all. A name
    // other than the three tested here means the bit rate.
    const auto stored = [](const SerialTargetBlock& b, const QString& edit) -> double {
        if (edit == QLatin1String("EdFreq")) return b.inputFrequencyMHz;
        if (edit == QLatin1String("EdTeibai1")) return b.ratio1;
        if (edit == QLatin1String("EdTeibai2")) return b.ratio2;
        return b.newBitRate;
    };
    for (const Case& c : cases) {
        const QString editName = QString::fromLatin1(c.edit);
        const QString typed = QString::fromLatin1(c.typed);
        SCOPED_TRACE(std::string(c.edit) + " " + c.typed);
        // Taken anew for each case, because accepted cases change the settings: a refused one must
        // leave what the last accepted one stored.
        const WriterSettings before = form.settings();
        messages.clear();
        int shown = 0;
        // Runs each time the dialog is shown. The first call types the value and presses OK; a
        // second call happens only after a refusal, checks the entry and cancels, which ends the
        // exchange.
        answerDialog = [&](QDialog& dialog) {
            auto* edit = dialog.findChild<NumberEdit*>(editName);
            // Leaves shown at 0, so a wrong edit name fails the count check below instead of
            // dereferencing null.
            if (edit == nullptr) return int(QDialog::Rejected);
            if (++shown == 1) {
                Type(edit, typed);
                return int(QDialog::Accepted);
            }
            EXPECT_DOUBLE_EQ(edit->value(), typed.toDouble()) << "the entry stays as typed";
            const auto* line = edit->findChild<QLineEdit*>();
            // The whole entry must be selected, so that the user's next keystroke replaces it.
            EXPECT_TRUE(line != nullptr && line->hasSelectedText() && line->selectedText() == line->text());
            return int(QDialog::Rejected);
        };
        form.MnSetConfigClick();
        // The handler refers to locals of this iteration, so it must not stay installed beyond it.
        answerDialog = nullptr;
        if (c.message == nullptr) {
            EXPECT_EQ(shown, 1);
            EXPECT_TRUE(messages.empty());
            // The expected value goes through float because the frequency is kept in single
            // precision, where 655.35 differs from the double. The integers here are below 2^24
            // and pass through unchanged.
            EXPECT_EQ(stored(form.settings().block, editName), double(float(typed.toDouble())));
            EXPECT_EQ(form.controller()->Block(), form.settings().block);
        } else {
            EXPECT_EQ(shown, 2) << "refused at OK: the dialog comes back";
            // Fatal, since messages[0] is read next.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(messages[0].icon, QMessageBox::NoIcon);
            EXPECT_EQ(form.settings().block, before.block);
            EXPECT_EQ(form.settings().main, before.main);
            EXPECT_EQ(form.controller()->Block(), before.block);
        }
    }
}

TEST_F(MainWindowTest, SettingsDialogTypedRomSizeWithoutEntryStoresMinusOne) {
    RunConfig([](TConfigDlg& dialog) { Type(dialog.CBRomSize, QStringLiteral("300K")); }, true);
    EXPECT_EQ(form.settings().block.romSizeIndex, -1);
    EXPECT_EQ(form.controller()->Block().romSizeIndex, -1);
    // Without a valid size index the map starts at 0xFFFF0000, which leaves the top 64 KiB of the
    // 32-bit address space.
    EXPECT_EQ(form.controller()->Map().romStart, 0xFFFF0000u);

    // The same typed text as an entry selects it; the dialog shows it next time.
    RunConfig([](TConfigDlg& dialog) { Type(dialog.CBRomSize, QStringLiteral("512K")); }, true);
    EXPECT_EQ(form.settings().block.romSizeIndex, 14);
    RunConfig([](TConfigDlg& dialog) { EXPECT_EQ(dialog.CBRomSize->currentText(), QStringLiteral("512K")); },
              false);
}

TEST_F(MainWindowTest, SettingsDialogMapsCpuKindBothWays) {
    struct Shown {
        int32_t kind;
        const char* item;
    };
    // Kinds that have no entry, here 0 and 8, are shown as RX231.
    for (const Shown& shown :
         {Shown{6, "RX630"}, Shown{7, "RX63T"}, Shown{5, "RX231"}, Shown{0, "RX231"}, Shown{8, "RX231"}}) {
        SCOPED_TRACE(shown.kind);
        // Written straight into the settings, because the dialog itself never stores 0 or 8.
        form.settings().block.cpuKind = shown.kind;
        RunConfig([&](TConfigDlg& dialog) { EXPECT_EQ(dialog.CBSelCPU->currentText(), shown.item); }, false);
    }

    struct Chosen {
        const char* typed;
        int32_t kind;
    };
    // Text that matches no entry, including none at all, stores 5, the same fallback as for
    // showing.
    for (const Chosen& chosen :
         {Chosen{"RX630", 6}, Chosen{"RX63T", 7}, Chosen{"RX231", 5}, Chosen{"RX999", 5}, Chosen{"", 5}}) {
        SCOPED_TRACE(chosen.typed);
        // Starting from RX63T makes every expected 5 a real change; a dialog that merely kept the
        // old kind would leave 7.
        form.settings().block.cpuKind = cpu_kind::kRX63T;
        RunConfig([&](TConfigDlg& dialog) { Type(dialog.CBSelCPU, QString::fromLatin1(chosen.typed)); },
                  true);
        EXPECT_EQ(form.settings().block.cpuKind, chosen.kind);
        // The controller's map must carry the device code of the new kind, not of the RX63T set
        // before.
        EXPECT_EQ(form.controller()->Map().deviceCode, DeviceCodeFor(chosen.kind));
    }
}

TEST_F(MainWindowTest, SettingsDialogDebugDisplayTakesEffectAtOnce) {
    // The false argument marks a line as not forced, so it shows only with the debug display on.
    // Controller and window are tried separately because each has its own way into the log.
    form.controller()->AddLog(QStringLiteral("before"), false);
    form.MainLog(QStringLiteral("before"), false);
    EXPECT_EQ(LogLines(), QStringList{});

    RunConfig([](TConfigDlg& dialog) { dialog.CBDispDebugInfo->setChecked(true); }, true);
    EXPECT_TRUE(form.settings().main.debugDisplay);
    form.controller()->AddLog(QStringLiteral("controller"), false);
    form.MainLog(QStringLiteral("window"), false);
    // The two earlier lines are still missing: a suppressed line is dropped, not held back until
    // the display is turned on.
    EXPECT_EQ(LogLines(), (QStringList{"controller", "window"}));
}
