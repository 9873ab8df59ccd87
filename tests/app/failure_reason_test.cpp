// Why a run failed, as the operator reads it in the window: the reason line in the language in force (the
// audit trail keeps its English for scripts), and a port that another program holds told as such, with
// advice to close that program rather than to check the connection.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "app/confirm1_dlg.h"
#include "tests/app/english_texts.h"
#include "tests/app/sim_window_fixture.h"
#include "writer/update/update_run.h"

namespace {

struct ReasonCase {
    const char* name;
    void (*fault)(vk6sim::SimConfig&);
    const char* japanese;  // the reason in Japanese, after "原因 (COMn): " on the log's last line
    const char* english;   // the reason in English: the English log line's and the audit trail's
};

void PrintTo(const ReasonCase& c, std::ostream* os) {
    *os << c.name;
}

const ReasonCase kReasonCases[] = {
    {"RefusedPage", [](vk6sim::SimConfig& c) { c.faults.nakPage = 40; },
     "256バイト書き込み (0x50) にエラー 0x53 (書き込みエラー) が返りました",
     "program 256 bytes (0x50) answered error 0x53 (Programming error)"},
    {"RefusedErase", [](vk6sim::SimConfig& c) { c.faults.nakErase = 3; },
     "アドレス指定ブロック消去 (0x59) にエラー 0x51 (消去エラー) が返りました",
     "block erasure by address (0x59) answered error 0x51 (Erase error)"},
    {"RefusedProgramMode", [](vk6sim::SimConfig& c) { c.faults.rejectProgramCode = true; },
     "プログラムモードのコードが拒否されました (ステータス 0x34)",
     "the program-mode code was refused (status 0x34)"},
};

// Runs one update with F9, the audit trail on; returns the trail's line.
QJsonObject FailedRun(TRXProgAppForm& form, const QString& auditFile) {
    form.settings().main.auditLog = true;
    form.settings().main.auditLogFile = auditFile;
    form.SetResultWindowConfirm([](TConfirm1Dlg&) {});
    form.MnClearClick();
    QTest::keyClick(&form, Qt::Key_F9);
    QFile audit(auditFile);
    if (!audit.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(audit.readAll().split('\n').first()).object();
}

class ReasonLineTest : public SimWindowTest, public ::testing::WithParamInterface<ReasonCase> {};

TEST_P(ReasonLineTest, IsJapaneseInJapaneseModeWhileTheAuditTrailKeepsItsEnglish) {
    const ReasonCase& c = GetParam();
    vk6sim::SimConfig config;
    c.fault(config);
    StartSimulator(config);
    ShowAndConnect();
    QTemporaryDir dir;
    const QJsonObject audit = FailedRun(form, dir.filePath(QStringLiteral("audit.jsonl")));
    const QStringList log = LogLines();
    ASSERT_FALSE(log.isEmpty());
    // The window has no command line that names the port: its reason does.
    EXPECT_EQ(log.last(), QStringLiteral("原因 (%1): %2")
                              .arg(QStringLiteral("COM%1").arg(kCom), QString::fromUtf8(c.japanese)));
    EXPECT_EQ(audit[QStringLiteral("failure_detail")].toString(), QString::fromUtf8(c.english));
}

INSTANTIATE_TEST_SUITE_P(Window, ReasonLineTest, ::testing::ValuesIn(kReasonCases),
                         [](const auto& info) { return std::string(info.param.name); });

class EnglishReasonLineTest : public EnglishInForce,
                              public SimWindowTest,
                              public ::testing::WithParamInterface<ReasonCase> {
  protected:
    void SetUp() override { ASSERT_TRUE(installed) << "no English translation in this build"; }
};

TEST_P(EnglishReasonLineTest, IsEnglishInEnglishMode) {
    const ReasonCase& c = GetParam();
    vk6sim::SimConfig config;
    c.fault(config);
    StartSimulator(config);
    ShowAndConnect();
    QTemporaryDir dir;
    const QJsonObject audit = FailedRun(form, dir.filePath(QStringLiteral("audit.jsonl")));
    const QStringList log = LogLines();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last(), QStringLiteral("Reason (%1): %2")
                              .arg(QStringLiteral("COM%1").arg(kCom), QString::fromUtf8(c.english)));
    EXPECT_EQ(audit[QStringLiteral("failure_detail")].toString(), QString::fromUtf8(c.english));
}

INSTANTIATE_TEST_SUITE_P(Window, EnglishReasonLineTest, ::testing::ValuesIn(kReasonCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program takes the simulator's port the way a second window of this tool does: with the tool's own
// lock, from a process of its own.
class PortHolder {
  public:
    explicit PortHolder(const QString& device) {
        process_.start(QStringLiteral(VK6_PORT_PROBE), {QStringLiteral("lock"), device});
        held_ = process_.waitForReadyRead(30000) && process_.readLine().trimmed() == QByteArray("held");
    }
    ~PortHolder() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(30000)) process_.kill();
    }
    bool Held() const { return held_; }
    qint64 Pid() const { return process_.processId(); }

  private:
    QProcess process_;
    bool held_ = false;
};

struct HeldCase {
    const char* name;
    bool english;
};

void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << c.name;
}

class HeldPortTest : public SimWindowTest, public ::testing::WithParamInterface<HeldCase> {
  protected:
    ~HeldPortTest() override { RemoveToolTranslations(); }
    void SetUp() override {
        if (GetParam().english) {
            ASSERT_TRUE(InstallEnglish()) << "no English translation in this build";
        }
    }
    // The words of the refusal, as the operator's language renders them.
    QString HeldText(const PortHolder& holder) {
        const QString port =
            QStringLiteral("COM%1 (%2)").arg(kCom).arg(QString::fromStdString(sim->slavePath()));
        return GetParam().english
                   ? QStringLiteral("%1 is in use by process %2 (vk6port_probe).").arg(port).arg(holder.Pid())
                   : QStringLiteral("%1 はプロセス %2 (vk6port_probe) が使用中です。")
                         .arg(port)
                         .arg(holder.Pid());
    }
    QString ConnectionAdvice() {
        return QCoreApplication::translate("UpdateRun", "R/Wの接続、設定を確認してください。");
    }
};

// The start-up scan meets the held port: the box says who holds it, the log says to close that program.
TEST_P(HeldPortTest, AtStartUpTheScanSaysWhoHoldsThePortAndToCloseIt) {
    StartSimulator();
    const PortHolder holder(QString::fromStdString(sim->slavePath()));
    ASSERT_TRUE(holder.Held());
    form.controller()->Reader().SetSystemPorts([] { return QStringList{QStringLiteral("COM%1").arg(kCom)}; });
    form.show();
    QApplication::processEvents();

    EXPECT_FALSE(form.controller()->ReaderReady());
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.front().text.endsWith(HeldText(holder))) << messages.front().text.toStdString();
    const QStringList log = LogLines();
    EXPECT_TRUE(log.contains(PortInUseLine())) << log.join(u'\n').toStdString();
    EXPECT_FALSE(log.contains(QCoreApplication::translate("TFlashWrRXCont", "R/Wの接続を確認してください。")))
        << log.join(u'\n').toStdString();
    EXPECT_TRUE(sim->frameLog().empty()) << "nothing reached the module";
}

// Re-write mode opens no reader firmware: the held port is met by the update itself. Its NG ends with the
// advice for a held port and the reason, both in the operator's language.
TEST_P(HeldPortTest, AnUpdateOnAHeldPortAdvisesClosingTheOtherProgram) {
    StartSimulator();
    const PortHolder holder(QString::fromStdString(sim->slavePath()));
    ASSERT_TRUE(holder.Held());
    form.controller()->SetReWriteMode(true);
    form.controller()->Reader().SetSystemPorts([] { return QStringList{QStringLiteral("COM%1").arg(kCom)}; });
    form.show();
    QApplication::processEvents();
    ASSERT_TRUE(form.controller()->ReaderReady());
    form.SetResultWindowConfirm([](TConfirm1Dlg&) {});
    form.MnClearClick();
    messages.clear();

    QTest::keyClick(&form, Qt::Key_F9);

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.endsWith(HeldText(holder))) << messages[0].text.toStdString();
    const QStringList ending =
        PortInUseAdvice() + QStringList{QCoreApplication::translate("UpdateRun", "原因: %1")
                                            .arg(QStringLiteral("COM%1: ").arg(kCom) + HeldText(holder))};
    const QStringList log = LogLines();
    ASSERT_GE(log.size(), ending.size());
    EXPECT_EQ(log.mid(log.size() - ending.size()), ending) << log.join(u'\n').toStdString();
    EXPECT_FALSE(log.contains(ConnectionAdvice())) << log.join(u'\n').toStdString();
    if (GetParam().english) {
        for (const QString& line : ending) EXPECT_FALSE(HasJapanese(line)) << line.toStdString();
    }
    EXPECT_TRUE(sim->frameLog().empty()) << "nothing reached the module";
}

INSTANTIATE_TEST_SUITE_P(Window, HeldPortTest,
                         ::testing::Values(HeldCase{"Japanese", false}, HeldCase{"English", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
