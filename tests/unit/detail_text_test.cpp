// Failure details in their two forms: the operator's (the language in force) and the English that scripts
// read, rendered from one source text with the same arguments; and every detail text with its English.
#include "writer/detail_text.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <set>

#include "services/language.h"
#include "writer/boot/boot_command_table.h"
#include "writer/boot/boot_frame.h"
#include "writer/link_failure.h"
#include "writer/port/device_lock.h"

namespace {

bool HasNonAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0x7F) return true;
    return false;
}

// The placeholders of a text: "%1", "%2", ... each once, whatever their order.
std::set<QString> Placeholders(const QString& text) {
    std::set<QString> found;
    for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("%\\d+")).globalMatch(text))
        found.insert(m.captured());
    return found;
}

struct TsMessage {
    QString source;
    QString translation;
};

// The messages of one context of a .ts file.
std::vector<TsMessage> TsContext(const QString& path, const QString& context) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&file);
    std::vector<TsMessage> messages;
    QString name;
    TsMessage message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("name")) name = xml.readElementText();
        if (name != context) continue;
        if (xml.name() == QLatin1String("source")) message.source = xml.readElementText();
        if (xml.name() == QLatin1String("translation")) {
            message.translation = xml.readElementText();
            messages.push_back(message);
        }
    }
    return messages;
}

TEST(DetailText, RendersBothFormsFromOneSourceWithTheSameArguments) {
    ASSERT_TRUE(EnglishDetailsAvailable()) << "the writer's English translation is not embedded";
    // No translator installed: the operator reads the Japanese source.
    const DetailText timeout = TimeoutDetail(BootCommandName(boot::cmd::kProgram256), 1500);
    EXPECT_EQ(timeout.Translated(),
              QStringLiteral("256バイト書き込み (0x50) の応答が 1500 ms 以内にありません"));
    EXPECT_EQ(timeout.English(), QStringLiteral("no reply to program 256 bytes (0x50) within 1500 ms"));

    // A nested error name is rendered in each form; a verbatim argument stays as it is, even one that looks
    // like a placeholder.
    const DetailText error = ErrorResponseDetail(DetailText::Verbatim(QStringLiteral("50%1 %2")), 0x53);
    EXPECT_EQ(error.Translated(), QStringLiteral("50%1 %2 にエラー 0x53 (書き込みエラー) が返りました"));
    EXPECT_EQ(error.English(), QStringLiteral("50%1 %2 answered error 0x53 (Programming error)"));

    // The Japanese text may put its arguments in another order than the English one.
    const DetailText shortRead =
        DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%2 の %1 の応答が %3 バイトです (期待値 %4)"))
            .Arg(BootCommandName(boot::cmd::kMemoryRead))
            .Arg(QStringLiteral("FFFC0000"))
            .Arg(7)
            .Arg(262);
    EXPECT_EQ(shortRead.Translated(),
              QStringLiteral("FFFC0000 の メモリリード (0x52) の応答が 7 バイトです (期待値 262)"));
    EXPECT_EQ(shortRead.English(),
              QStringLiteral("memory read (0x52) of FFFC0000 answered 7 bytes, expected 262"));

    EXPECT_TRUE(DetailText().IsEmpty());
    EXPECT_EQ(DetailText().English(), QString());
}

TEST(DetailText, FollowsTheInstalledLanguageForTheOperatorOnly) {
    const LinkFailure held{LinkFailureKind::PortOpen,
                           LockRefusalText(QStringLiteral("COM9"), {QStringLiteral("/dev/pts/1"), 42, {}}),
                           true};
    ASSERT_TRUE(InstallToolTranslations(*QCoreApplication::instance(), Language::English));
    const QString english = held.detail.Translated();
    RemoveToolTranslations();
    EXPECT_EQ(english, QStringLiteral("COM9 (/dev/pts/1) is in use by process 42."));
    EXPECT_EQ(held.detail.Translated(), QStringLiteral("COM9 (/dev/pts/1) はプロセス 42 が使用中です。"));
    EXPECT_EQ(held.detail.English(), english);
}

// Every source text of the details has its English in the program: without Japanese, with exactly the
// placeholders of the source, and the same as translations/writer_en.ts says (the embedded file is current).
TEST(DetailText, EveryDetailTextHasItsEnglish) {
    const std::vector<TsMessage> messages = TsContext(
        QStringLiteral(VK6_SOURCE_DIR "/translations/writer_en.ts"), QLatin1String(DetailText::kContext));
    ASSERT_FALSE(messages.empty());
    for (const TsMessage& m : messages) {
        SCOPED_TRACE(m.source.toStdString());
        const QByteArray source = m.source.toUtf8();
        const QString english = DetailText(source.constData()).English();
        EXPECT_EQ(english, m.translation);
        EXPECT_FALSE(english.isEmpty());
        EXPECT_FALSE(HasNonAscii(english)) << english.toStdString();
        EXPECT_EQ(Placeholders(english), Placeholders(m.source)) << english.toStdString();
    }
}

}  // namespace
