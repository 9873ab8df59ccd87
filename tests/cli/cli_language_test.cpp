// The tool's language end to end against vk6sim: Japanese by default, English by --lang or VK6_LANG, the
// option over the environment; the JSON's field names and tokens the same whichever language speaks.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <set>

#include "tests/cli/cli_rig.h"

using namespace clitest;

namespace {

constexpr int kCom = 5;

QStringList UpdateArgs(const QStringList& more) {
    return QStringList{QStringLiteral("update"), QStringLiteral("--port"), QStringLiteral("COM5"),
                       QStringLiteral("--json")} +
           FastUpdateArgs() + more;
}

// The characters of the text outside ASCII (empty: none), to show what was left untranslated.
QString NonAscii(const QByteArray& bytes) {
    QString found;
    for (const QChar c : QString::fromUtf8(bytes))
        if (c.unicode() > 0x7F) found += c;
    return found;
}

// One update on a fresh module: every run starts from the same firmware.
CliRun UpdateOnAFreshModule(const QStringList& simArgs, const QStringList& cliArgs,
                            const QStringList& environment = {}) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(kCom, simArgs);
    EXPECT_TRUE(sim.Started());
    return rig.Run(UpdateArgs(cliArgs), environment);
}

// A JSON value as its text, for comparing and for the failure message.
std::string JsonText(const QJsonValue& value) {
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

// Field by field: the same names, and the same values except the texts written for people, the time and
// the device path (every rig has its own COM directory).
void ExpectSameJsonApartFromTexts(const QJsonObject& japanese, const QJsonObject& english) {
    EXPECT_EQ(japanese.keys(), english.keys());
    const std::set<QString> notCompared = {QStringLiteral("failure_detail"), QStringLiteral("error"),
                                           QStringLiteral("elapsed_ms"), QStringLiteral("device")};
    for (const QString& key : japanese.keys()) {
        if (notCompared.count(key)) continue;
        EXPECT_EQ(JsonText(japanese[key]), JsonText(english[key])) << key.toStdString();
    }
}

struct LanguageCase {
    friend void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    QStringList cliArgs;
    QStringList environment;
    bool english;
};

const QStringList kJapaneseGoodLines = {
    QStringLiteral("書込設定   : OK"),
    QStringLiteral("ID照合     : OK"),
    QStringLiteral("イレース   : OK"),
    QStringLiteral("ライト     : OK"),
    QStringLiteral("ベリファイ : OK"),
    QStringLiteral("ROM Verision : V1.02.000"),
    QStringLiteral("アップデートが正常に終了しました。"),
};
const QStringList kEnglishGoodLines = {
    QStringLiteral("Boot setup : OK"),
    QStringLiteral("ID check   : OK"),
    QStringLiteral("Erase      : OK"),
    QStringLiteral("Write      : OK"),
    QStringLiteral("Verify     : OK"),
    QStringLiteral("ROM Verision : V1.02.000"),
    QStringLiteral("Update completed successfully."),
};

class CliLanguageChoice : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(CliLanguageChoice, AGoodUpdateLogsItsStepsInTheChosenLanguage) {
    const LanguageCase& c = GetParam();
    const CliRun run = UpdateOnAFreshModule({}, c.cliArgs, c.environment);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.Json()[QStringLiteral("result")].toString(), QStringLiteral("OK"));
    const QStringList log = run.ErrLines();
    for (const QString& line : c.english ? kEnglishGoodLines : kJapaneseGoodLines)
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << run.err.constData();
    if (c.english)
        EXPECT_EQ(NonAscii(run.err), QString()) << run.err.constData();
    else
        EXPECT_FALSE(log.contains(kEnglishGoodLines.last())) << run.err.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Choices, CliLanguageChoice,
    ::testing::Values(LanguageCase{"JapaneseByDefault", {}, {}, false},
                      LanguageCase{"EnglishByOption", {"--lang", "en"}, {}, true},
                      LanguageCase{"EnglishByEnvironment", {}, {"VK6_LANG=en"}, true},
                      LanguageCase{"OptionOverEnvironment", {"--lang", "ja"}, {"VK6_LANG=en"}, false},
                      LanguageCase{"CaseAndBlanksIgnored", {"--lang", " EN"}, {}, true}),
    [](const auto& info) { return info.param.name; });

TEST(CliLanguage, AGoodUpdateGivesTheSameJsonInEitherLanguage) {
    const CliRun japanese = UpdateOnAFreshModule({}, {});
    const CliRun english = UpdateOnAFreshModule({}, {QStringLiteral("--lang"), QStringLiteral("en")});
    EXPECT_EQ(japanese.exitCode, 0) << japanese.err.constData();
    EXPECT_EQ(english.exitCode, 0) << english.err.constData();
    ExpectSameJsonApartFromTexts(japanese.Json(), english.Json());
}

// Block 3 refuses its erase: the module is left in its boot program, the advice is a re-write.
TEST(CliLanguage, AFailedUpdateGivesItsAdviceAndReasonInTheChosenLanguageAndTheSameTokens) {
    const QStringList fault = {QStringLiteral("--nak-erase"), QStringLiteral("3")};
    const CliRun japanese = UpdateOnAFreshModule(fault, {});
    const CliRun english = UpdateOnAFreshModule(fault, {QStringLiteral("--lang"), QStringLiteral("en")});
    EXPECT_EQ(japanese.exitCode, 1);
    EXPECT_EQ(english.exitCode, 1);
    const QJsonObject jaJson = japanese.Json();
    const QJsonObject enJson = english.Json();
    ExpectSameJsonApartFromTexts(jaJson, enJson);
    EXPECT_EQ(enJson[QStringLiteral("failure_reason")].toString(), QStringLiteral("error-response"));
    EXPECT_EQ(enJson[QStringLiteral("failed_step")].toString(), QStringLiteral("erase"));

    // The JSON's detail is for scripts: English whatever the language of the run, the chip's error named in
    // English too. The reason line is the operator's, in the language of the run.
    const QString jaDetail = jaJson[QStringLiteral("failure_detail")].toString();
    const QString enDetail = enJson[QStringLiteral("failure_detail")].toString();
    EXPECT_EQ(jaDetail, enDetail);
    EXPECT_TRUE(enDetail.contains(QStringLiteral("answered error 0x51 (Erase error)")))
        << enDetail.toStdString();

    const auto ending = [](const CliRun& run, qsizetype lines) {
        const QStringList log = run.ErrLines();
        return log.mid(std::max<qsizetype>(0, log.size() - lines));
    };
    EXPECT_TRUE(japanese.ErrLines().contains(QStringLiteral("アップデートに失敗しました。")));
    EXPECT_EQ(
        ending(japanese, 3),
        (QStringList{
            QStringLiteral("R/Wの電源を入れ直してください。"),
            QStringLiteral("その後、再書込みを行ってください: vk6update-cli update --rewrite "
                           "--port COM5 --reset-wait 50"),
            QStringLiteral("原因: アドレス指定ブロック消去 (0x59) にエラー 0x51 (消去エラー) が返りました")}))
        << japanese.err.constData();
    // The advised command keeps the language the user chose.
    EXPECT_TRUE(english.ErrLines().contains(QStringLiteral("Update failed.")));
    EXPECT_EQ(ending(english, 3),
              (QStringList{QStringLiteral("Turn the R/W off and on again."),
                           QStringLiteral("Then run the update again in re-write mode: vk6update-cli "
                                          "update --rewrite --port COM5 --reset-wait 50 --lang en"),
                           QStringLiteral("Reason: ") + enDetail}))
        << english.err.constData();
    EXPECT_EQ(NonAscii(english.err), QString()) << english.err.constData();
}

struct ReasonCase {
    const char* name;
    QStringList simArgs;
    const char* token;
    const char* japanese;  // the reason line of a Japanese run
    const char* english;   // failure_detail of either run, and after "Reason: " the line of an English run
};

TEST(CliLanguage, TheReasonLineFollowsTheLanguageWhileTheJsonDetailStaysEnglish) {
    const ReasonCase cases[] = {
        {"RefusedPage",
         {"--nak-page", "40"},
         "error-response",
         "原因: 256バイト書き込み (0x50) にエラー 0x53 (書き込みエラー) が返りました",
         "program 256 bytes (0x50) answered error 0x53 (Programming error)"},
        {"RefusedErase",
         {"--nak-erase", "3"},
         "error-response",
         "原因: アドレス指定ブロック消去 (0x59) にエラー 0x51 (消去エラー) が返りました",
         "block erasure by address (0x59) answered error 0x51 (Erase error)"},
        {"RefusedProgramMode",
         {"--reject-program-code"},
         "refused",
         "原因: プログラムモードのコードが拒否されました (ステータス 0x34)",
         "the program-mode code was refused (status 0x34)"},
    };
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun japanese = UpdateOnAFreshModule(c.simArgs, {});
        const CliRun english =
            UpdateOnAFreshModule(c.simArgs, {QStringLiteral("--lang"), QStringLiteral("en")});
        for (const CliRun* run : {&japanese, &english}) {
            EXPECT_EQ(run->exitCode, 1) << run->err.constData();
            const QJsonObject json = run->Json();
            EXPECT_EQ(json[QStringLiteral("failure_reason")].toString(), QLatin1String(c.token));
            EXPECT_EQ(json[QStringLiteral("failure_detail")].toString(), QLatin1String(c.english));
            ASSERT_FALSE(run->ErrLines().isEmpty());
        }
        EXPECT_EQ(japanese.ErrLines().last(), QString::fromUtf8(c.japanese)) << japanese.err.constData();
        EXPECT_EQ(english.ErrLines().last(), QStringLiteral("Reason: ") + QLatin1String(c.english))
            << english.err.constData();
    }
}

// The boot menu's titles and the decoders' lines (unforced: shown with --debug) come from the writer
// library's tables.
TEST(CliLanguage, BootMenuItemsAndTheirRepliesInEnglish) {
    CliRig rig;
    SimProcess& sim = rig.AddSim(kCom);
    ASSERT_TRUE(sim.Started());
    const CliRun run = rig.Run({"boot", "--port", "COM5", "--enter-boot", "--reset-wait", "50", "--lang",
                                "en", "--debug", "bitrate", "status", "user-area-info"});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    const QStringList log = run.OutLines() + run.ErrLines();
    for (const char* line : {"OK: Bit rate matching", "OK: Boot program status inquiry", "Error: No error",
                             "OK: User area information inquiry (number of user areas)"})
        EXPECT_TRUE(log.contains(QLatin1String(line))) << line << "\n" << run.out.constData();
    EXPECT_EQ(NonAscii(run.out + run.err), QString()) << run.out.constData();
}

}  // namespace
