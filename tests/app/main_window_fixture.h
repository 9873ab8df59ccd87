// A main window whose modal dialogs and message boxes are answered by the test instead of a user.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStringList>
#include <functional>
#include <vector>

#include "app/config_dlg.h"
#include "app/rx_prog_app_form.h"
#include "ports/open_com1_dlg.h"
#include "writer/key_settings.h"

struct ShownMessage {
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QStringList logWhenShown;
};

class MainWindowTest : public ::testing::Test {
  protected:
    MainWindowTest() : form(DefaultKeySettings()) {
        form.SetModalRunner([this](QDialog& dialog) { return RunModal(dialog); });
        // The start-up port choice lists no port unless a test gives some: nothing is probed.
        form.controller()->Reader().SetSystemPorts([] { return QStringList{}; });
        // Automated runs do not wait for "確認" in the result window.
        form.SetResultWindowConfirm([](TConfirm1Dlg&) {});
    }

    // The log as the user reads it, one entry per line.
    QStringList LogLines() {
        if (form.logArea()->LineCount() == 0) return {};
        return form.logWidget()->toPlainText().split(QLatin1Char('\n'));
    }

    // Runs the settings dialog: `edit` works the controls, then OK or Cancel closes it.
    void RunConfig(const std::function<void(TConfigDlg&)>& edit, bool ok) {
        bool ran = false;
        answerDialog = [&](QDialog& dialog) {
            auto* config = dynamic_cast<TConfigDlg*>(&dialog);
            if (config == nullptr) {
                ADD_FAILURE() << "not the settings dialog: " << dialog.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            ran = true;
            edit(*config);
            return int(ok ? QDialog::Accepted : QDialog::Rejected);
        };
        form.MnSetConfigClick();
        answerDialog = nullptr;
        EXPECT_TRUE(ran) << "the settings dialog was not shown";
    }

    TRXProgAppForm form;
    std::vector<ShownMessage> messages;
    // Answers the start-up port choice; unset, OK.
    std::function<int(TOpenCom1Dlg&)> answerPortChoice;
    int portChoicesShown = 0;
    // How a question (a box with Yes and No) is answered.
    bool acceptQuestions = true;
    // Answers dialogs other than message boxes; unset, such a dialog is a failure.
    std::function<int(QDialog&)> answerDialog;

  protected:
    // What every window of the test runs its modal dialogs through (a second window too).
    int RunModal(QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            messages.push_back({box->text(), box->icon(), box->standardButtons(), LogLines()});
            if (box->standardButtons().testFlag(QMessageBox::No) && !acceptQuestions) return QMessageBox::No;
            return box->standardButtons().testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        }
        if (auto* choice = dynamic_cast<TOpenCom1Dlg*>(&dialog)) {
            ++portChoicesShown;
            return answerPortChoice ? answerPortChoice(*choice) : int(QDialog::Accepted);
        }
        if (answerDialog) return answerDialog(dialog);
        ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
        return QDialog::Rejected;
    }
};
