// Fixed-size windows show their texts whole with the fonts the set-up installs, in either language: every
// visible label's text fits inside the label, and the label inside its window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "app/about_box.h"
#include "app/config_dlg.h"
#include "app/confirm1_dlg.h"
#include "ports/conf_err_dlg.h"
#include "ports/device_manager.h"
#include "ports/guage1_dlg.h"
#include "ports/open_com1_dlg.h"
#include "ports/port_set_dlg.h"
#include "services/language.h"
#include "tests/app/english_texts.h"
#include "tests/app/labels_fit.h"

namespace {

// The update run's texts as the window shows them in the language in force (they belong to the writer
// library's translation).
QString UpdateRunText(const char* source) {
    return QCoreApplication::translate("UpdateRun", source);
}

class FixedSizeWindows : public ::testing::TestWithParam<Language> {
  protected:
    void SetUp() override {
        if (GetParam() == Language::English) {
            ASSERT_TRUE(InstallEnglish()) << "no English translation of the window in this build";
        }
    }
    void TearDown() override { RemoveToolTranslations(); }
};

// The result window through an update run: the working stages, then OK or NG.
TEST_P(FixedSizeWindows, ResultWindowInEachStateOfARun) {
    const char* const stages[] = {"書き込み開始...", "書込設定中...", "ID照合中...",
                                  "イレース中...",   "ライト中...",   "ベリファイ中..."};
    for (const bool ok : {true, false}) {
        TConfirm1Dlg window;
        window.Label1->clear();
        window.SetNotice(QString());
        window.ShowWorking();
        window.show();
        window.SetNotice(UpdateRunText("書き込み中は、電源を切らないでください"));
        for (const char* stage : stages) {
            window.Label1->setText(UpdateRunText(stage));
            ExpectLabelsFit(window, QStringLiteral("working"));
        }
        window.ShowResult(ok);
        window.SetNotice(ok ? UpdateRunText("アップデートが正常に終了しました")
                            : UpdateRunText("アップデートに失敗しました"));
        ExpectLabelsFit(window, ok ? QStringLiteral("OK") : QStringLiteral("NG"));
        // The designed size is the least it may have.
        EXPECT_GE(window.width(), 313);
        EXPECT_GE(window.height(), 190);
        EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "the window is no longer fixed";
        // The stage text and the button stay centred when the window had to grow.
        EXPECT_EQ(window.Label1->geometry().center().x(), window.rect().center().x());
        EXPECT_EQ(window.OKBtn->geometry().center().x(), window.rect().center().x());
    }
}

// The scan's progress window with the longest texts the scan writes into it.
TEST_P(FixedSizeWindows, ScanProgressWindow) {
    TGuage1Dlg window;
    window.show();
    for (const char* text : {"Check PORT:255 115.2kbps", "Check PORT:3 19.2kbps"}) {
        window.Label1->setText(QString::fromLatin1(text));
        ExpectLabelsFit(window, QStringLiteral("scan"));
    }
    window.Button1->hide();
    window.Panel2->hide();
    window.ProgressBar1->hide();
    window.Label1->setText(QStringLiteral("------- Check VK6 R/W ----------"));
    ExpectLabelsFit(window, QStringLiteral("finding the R/W"));
}

TEST_P(FixedSizeWindows, FixedDialogs) {
    const std::pair<const char*, std::function<std::unique_ptr<QDialog>()>> dialogs[] = {
        {"About box", [] { return std::make_unique<TAboutBox>(); }},
        {"settings", [] { return std::make_unique<TConfigDlg>(); }},
        {"port choice",
         [] {
             auto dialog = std::make_unique<TOpenCom1Dlg>();
             PortChoiceRequest request;
             request.caption = QStringLiteral("シリアルポートのオープン");
             request.ports = QStringList{QStringLiteral("COM1"), QStringLiteral("COM255")};
             request.preselected = 1;
             request.writeSpeeds = QStringList{QStringLiteral("9600bps"), QStringLiteral("115.2kbps")};
             request.writeSpeedIndex = 1;
             request.writeSpeedVisible = true;
             dialog->Fill(request);
             return dialog;
         }},
        {"re-write setting", [] { return std::make_unique<TConfErrDlg>(); }},
        {"COM port setting", [] { return std::make_unique<TPortSetDlg>(); }},
    };
    for (const auto& [name, make] : dialogs) {
        const std::unique_ptr<QDialog> dialog = make();
        dialog->show();
        ExpectLabelsFit(*dialog, QString::fromLatin1(name));
    }
}

// The serial-device list sizes itself to its columns: every column, "USB VID:PID" last, shows whole, even
// with a link to a device of a long name.
TEST_P(FixedSizeWindows, SerialDeviceListShowsEveryColumnWhole) {
    QTemporaryDir comDir;
    const QString device =
        QDir(comDir.path())
            .filePath(QStringLiteral("usb-FTDI_FT232R_USB_UART_A10KLMNO-if00-port0-line-7-station-3"));
    ASSERT_TRUE(QFile(device).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(device, QDir(comDir.path()).filePath(QStringLiteral("COM7"))));
    const bool hadComDir = qEnvironmentVariableIsSet("VK6_COM_DIR");
    const QByteArray previousComDir = qgetenv("VK6_COM_DIR");
    qputenv("VK6_COM_DIR", comDir.path().toLocal8Bit());
    SerialDeviceListDlg list;
    if (hadComDir)
        qputenv("VK6_COM_DIR", previousComDir);
    else
        qunsetenv("VK6_COM_DIR");
    list.show();
    QApplication::processEvents();

    const QHeaderView* header = list.Table->horizontalHeader();
    const int last = header->count() - 1;
    EXPECT_EQ(list.Table->model()->headerData(last, Qt::Horizontal).toString(),
              QStringLiteral("USB VID:PID"));
    // Every column in view, or the list as wide as the screen allows (the rest a scroll away).
    const int room = list.screen()->availableGeometry().width();
    EXPECT_TRUE(header->sectionViewportPosition(last) + header->sectionSize(last) <=
                    list.Table->viewport()->width() ||
                list.width() == room)
        << "the last column is cut in a list " << list.width() << " wide on a screen " << room << " wide";
    EXPECT_LE(list.width(), room);
    for (int column = 0; column <= last; ++column) {
        const QString title = list.Table->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(column), QFontMetrics(header->font()).horizontalAdvance(title))
            << title.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Window, FixedSizeWindows, ::testing::Values(Language::Japanese, Language::English),
                         [](const auto& info) {
                             return info.param == Language::English ? std::string("English")
                                                                    : std::string("Japanese");
                         });

}  // namespace
