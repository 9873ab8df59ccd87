// The command menu's boot-mode items, run from the window against the simulated R/W in its boot program.
#include <QMenu>

#include "tests/app/sim_window_fixture.h"

namespace {

TEST_F(MainWindowTest, BootMenuItemsShowTheirTitlesWithoutTrailingBlanks) {
    // Two actions share one caption, so the items are looked up by name and the trace below
    // reports the name.
    const std::pair<const char*, const char*> captions[] = {
        {"MnBitRate", "ビットレート合わせ込み"},
        {"MnSupportDevice", "サポートデバイス問い合わせ"},
        {"MnUserAreaInfo", "ユーザ領域情報問い合わせ ユーザ領域の個数"},
        {"MnIDCheck", "ID コードチェック"},
        {"MnRX210_IDCheck", "ID コードチェック"},
        {"MnCmdCheck", "コマンドチェック"},
    };
    for (const auto& [name, caption] : captions) {
        SCOPED_TRACE(name);
        QAction* item = form.action(QString::fromLatin1(name));
        // Fatal on purpose: the next lines dereference the pointer.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), QString::fromUtf8(caption));
        EXPECT_TRUE(form.menu(QStringLiteral("MnCmd"))->actions().contains(item));
    }
}

class BootMenuWindowTest : public SimWindowTest {
  protected:
    void SetUp() override {
        StartSimulator();
        // Into the boot program the way the settings menu does it.
        form.action(QStringLiteral("Open1"))->trigger();
        form.action(QStringLiteral("Boot1"))->trigger();
        ASSERT_EQ(LogLines(), (QStringList{QStringLiteral("Open COM%1 : OK").arg(kCom),
                                           QStringLiteral("SetProgMode :  : OK")}));
        form.settings().main.debugDisplay = true;
        form.controller()->Log().SetDebugDisplay(true);
    }

    QStringList Run(const char* item) {
        // Clearing first keeps earlier lines out of the result. The log is read straight after
        // trigger(), so the item's work has to be done by the time that returns.
        form.MnClearClick();
        form.action(QString::fromLatin1(item))->trigger();
        return LogLines();
    }
};

TEST_F(BootMenuWindowTest, ItemsDriveTheBootProgramStepByStep) {
    // The order matters: each selection moves the boot program on to its next waiting state, and
    // the MnBootProgInfo after it reads that state back: device, then clock mode, then bit rate.
    const std::pair<const char*, QStringList> steps[] = {
        {"MnBitRate", {QStringLiteral("OK: ビットレート合わせ込み")}},
        {"MnBootProgInfo",
         {QStringLiteral("OK: ブートプログラムステータス問い合わせ"),
          QStringLiteral("ステータス: デバイス選択待ち"), QStringLiteral("エラー: エラーなし")}},
        {"MnDeviceSelect", {QStringLiteral("OK: デバイス選択")}},
        {"MnBootProgInfo",
         {QStringLiteral("OK: ブートプログラムステータス問い合わせ"),
          QStringLiteral("ステータス: クロックモード選択待ち"), QStringLiteral("エラー: エラーなし")}},
        {"MnSelectClockMode", {QStringLiteral("OK: クロックモード選択")}},
        {"MnBootProgInfo",
         {QStringLiteral("OK: ブートプログラムステータス問い合わせ"),
          QStringLiteral("ステータス: ビットレート選択待ち"), QStringLiteral("エラー: エラーなし")}},
    };
    for (const auto& [item, lines] : steps) {
        SCOPED_TRACE(item);
        EXPECT_EQ(Run(item), lines);
    }
}

TEST_F(BootMenuWindowTest, RefusedCommandLogsItsForcedLineOnly) {
    ASSERT_EQ(Run("MnBitRate"), QStringList{QStringLiteral("OK: ビットレート合わせ込み")});
    form.settings().main.debugDisplay = false;
    form.controller()->Log().SetDebugDisplay(false);
    // Before the device selection the boot program accepts no ID code; both items run the same check.
    for (const char* item : {"MnIDCheck", "MnRX210_IDCheck"}) {
        SCOPED_TRACE(item);
        EXPECT_EQ(Run(item), QStringList{QStringLiteral("NG: ID コードチェック")});
    }
    EXPECT_EQ(Run("MnBootProgInfo"), QStringList{});  // a success adds nothing without the debug display
}

}  // namespace
