// A walk through what the window shows an operator, in each language, against the simulated R/W: the port
// choice and its re-write setting, a failed update with its result window and its advice, the reconnect that
// finds the module in its boot program, the good re-write and its result, the About box and the settings.
// Every screen shows its texts whole; in Japanese no English is left but the names the tool keeps (COM,
// R/W, Open, Auto Check ...), in English no Japanese.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>

#include "app/about_box.h"
#include "app/confirm1_dlg.h"
#include "ports/conf_err_dlg.h"
#include "tests/app/english_texts.h"
#include "tests/app/labels_fit.h"
#include "tests/app/sim_window_fixture.h"

namespace {

// Words of the tool that stay as they are in Japanese: names of ports, parts, speeds and the buttons the
// document names in English.
const QSet<QString> kKeptWords = {
    // the settings dialog's chip, clock and mode names
    QStringLiteral("RX63T"),     QStringLiteral("RX630"),   QStringLiteral("RX231"),
    QStringLiteral("MHz"),       QStringLiteral("User"),    QStringLiteral("ScanMode"),
    QStringLiteral("M517PC"),    QStringLiteral("Version"), QStringLiteral("COM"),
    QStringLiteral("Auto"),      QStringLiteral("Check"),   QStringLiteral("Open"),
    QStringLiteral("OK"),        QStringLiteral("NG"),      QStringLiteral("bps"),
    QStringLiteral("kbps"),      QStringLiteral("VK6"),     QStringLiteral("VK6X"),
    QStringLiteral("M517H9"),    QStringLiteral("ID"),      QStringLiteral("CRC"),
    QStringLiteral("ROM"),       QStringLiteral("EEPROM"),  QStringLiteral("USB"),
    QStringLiteral("VID"),       QStringLiteral("PID"),     QStringLiteral("Qt"),
    QStringLiteral("LGPL"),      QStringLiteral("GPL"),     QStringLiteral("Copyright"),
    QStringLiteral("bit"),       QStringLiteral("ms"),      QStringLiteral("for"),
    QStringLiteral("RX"),        QStringLiteral("SHA"),     QStringLiteral("Rom"),
    QStringLiteral("Boot"),      QStringLiteral("Close"),   QStringLiteral("Clsoe"),
    QStringLiteral("VK6Update"),
};

// The English words among the texts that Japanese mode should have translated, one text a line.
std::string EnglishAmong(const QStringList& texts) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z0-9]*"));
    static const QRegularExpression hex(QStringLiteral("^(0x[0-9A-Fa-f]+|[0-9A-F]+|[A-Za-z][0-9]+.*)$"));
    QStringList found;
    for (const QString& text : texts) {
        // The copyright notice is a legal text, shown as the packages state it.
        if (text.startsWith(QStringLiteral("Copyright"))) continue;
        QString cleaned = text;
        // The build's own identity ("(git 7062dfd-dirty)") is no text to translate.
        cleaned.remove(QRegularExpression(QStringLiteral("\\(git [^)]*\\)")));
        cleaned.replace(QStringLiteral("R/W"), QString())
            .replace(QRegularExpression(QStringLiteral("/dev/\\S*")), QString());
        for (auto it = word.globalMatch(cleaned); it.hasNext();) {
            const QString w = it.next().captured();
            QString name = w;
            name.remove(QRegularExpression(QStringLiteral("[0-9]+$")));  // COM23 is the port COM
            if (w.size() < 2 || kKeptWords.contains(w) || kKeptWords.contains(name) ||
                hex.match(w).hasMatch())
                continue;
            found << QStringLiteral("%1  [in: %2]").arg(w, text);
        }
    }
    return found.join(QLatin1Char('\n')).toStdString();
}

class DialogWalk : public SimWindowTest {
  protected:
    explicit DialogWalk(Language language) : language_(language) {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
    }

    void Walk();

    // One screen as the operator saw it: its texts in the language in force, and whole.
    void Screen(const QString& name, const QStringList& texts, QWidget* fixedWindow = nullptr) {
        SCOPED_TRACE(name.toStdString());
        ++screens;
        if (language_ == Language::English)
            EXPECT_EQ(JapaneseAmong(texts), "");
        else
            EXPECT_EQ(EnglishAmong(texts), "");
        if (fixedWindow != nullptr) ExpectLabelsFit(*fixedWindow, name);
    }

    // The log lines from the last failure's NG on: what the operator reads to get out of it.
    QStringList LogAfterTheNg() {
        const QStringList lines = LogLines();
        const qsizetype ng =
            lines.lastIndexOf(QCoreApplication::translate("UpdateRun", "アップデートに失敗しました。"));
        return ng < 0 ? QStringList{} : lines.mid(ng);
    }

    int screens = 0;

  private:
    Language language_;
    QTemporaryDir settingsDir_;
};

// The translations are in force before the window builds its texts (a base listed first).
class JapaneseWalk : public DialogWalk {
  protected:
    JapaneseWalk() : DialogWalk(Language::Japanese) {}
};
class EnglishWalk : public EnglishInForce, public DialogWalk {
  protected:
    EnglishWalk() : DialogWalk(Language::English) {}
    void SetUp() override { ASSERT_TRUE(installed) << "no English translation in this build"; }
};

TEST_F(JapaneseWalk, EveryScreenOfAFailedAndRecoveredUpdateIsJapaneseAndWhole) {
    Walk();
}
TEST_F(EnglishWalk, EveryScreenOfAFailedAndRecoveredUpdateIsEnglishAndWhole) {
    Walk();
}

void DialogWalk::Walk() {
    vk6sim::SimConfig config;
    config.faults.nakErase = 3;
    StartSimulator(config);
    form.controller()->Reader().SetSystemPorts([] { return QStringList{QStringLiteral("COM%1").arg(kCom)}; });
    answerPortChoice = [this](TOpenCom1Dlg& choice) {
        choice.show();
        Screen(QStringLiteral("port choice"), ShownTexts(choice), &choice);
        choice.MnBtErr->click();  // the re-write setting, looked at and left as it was
        return int(QDialog::Accepted);
    };
    answerDialog = [this](QDialog& dialog) {
        dialog.show();
        Screen(dialog.objectName(), ShownTexts(dialog), &dialog);
        return int(QDialog::Rejected);
    };
    form.SetResultWindowConfirm([this](TConfirm1Dlg& result) {
        Screen(QStringLiteral("result ") + result.Label1->text(), ShownTexts(result), &result);
    });
    form.show();
    QApplication::processEvents();
    ASSERT_TRUE(form.controller()->ReaderReady());
    // The log's own lines are the document's (Find VK6 R/W, PORT, Speed ...); what the operator must read
    // in it after a failure is walked below.
    QStringList windowTexts = ShownTexts(form);
    windowTexts.removeAll(form.logWidget()->toPlainText());
    Screen(QStringLiteral("main window"), windowTexts);

    form.TB_WriteClick();
    ASSERT_FALSE(LogAfterTheNg().isEmpty()) << LogLines().join(QLatin1Char('\n')).toStdString();
    Screen(QStringLiteral("advice after the NG"), LogAfterTheNg());

    sim->powerCycle();
    messages.clear();
    form.ReconnectClick();
    ASSERT_FALSE(messages.empty());
    for (const ShownMessage& box : messages) Screen(QStringLiteral("message box"), {box.text});
    ASSERT_TRUE(form.TB_Write->isEnabled());
    form.TB_WriteClick();
    EXPECT_EQ(sim->flashCrc(), form.controller()->ImageCrc());

    TAboutBox about(&form);
    about.show();
    Screen(QStringLiteral("About box"), ShownTexts(about), &about);
    form.MnSetConfigClick();
    EXPECT_GE(screens, 9);
}

}  // namespace
