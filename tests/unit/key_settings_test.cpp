/*
 * Runs LoadKeySettings against a made-up environment and, where a test needs one, a key file on
 * disk, then looks at the keys or the error text it returns. Settings come in layers: an
 * environment value beats the key file named by VK6_KEYS_FILE, which beats the built-in defaults.
 * The failure tests check that the error says where the bad input came from without repeating a
 * code. Results carry either keys or an error, so the tests assert on the keys before reading
 * them.
 */
#include "writer/key_settings.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "generated/vk6_key_defaults.h"

namespace {

// The map is captured by value, so the returned lookup stays usable after the argument is gone. A
// name missing from the map gives nullopt, which is different from a variable that is set but
// empty.
EnvironmentLookup FakeEnvironment(QHash<QString, QString> values) {
    return [values](const char* name) -> std::optional<QString> {
        const auto it = values.constFind(QLatin1String(name));
        if (it == values.constEnd()) return std::nullopt;
        return *it;
    };
}

std::string Text(const auto& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(KeySettings, BuildDefaultsWhenNothingIsSet) {
    const auto result = LoadKeySettings(FakeEnvironment({}));
    ASSERT_TRUE(result.keys) << result.error.toStdString();
    EXPECT_EQ(Text(result.keys->programModeCode), VK6_DEFAULT_PROGRAM_MODE_CODE);
    EXPECT_EQ(Text(result.keys->primaryIdCode), VK6_DEFAULT_PRIMARY_ID_CODE);
    EXPECT_EQ(Text(result.keys->alternateIdCode), VK6_DEFAULT_ALTERNATE_ID_CODE);
}

TEST(KeySettings, EnvironmentWinsOverTheKeyFileWhichWinsOverDefaults) {
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // The text also exercises the file syntax: a comment, an empty line, and blanks around the
    // equals sign, which must not become part of the value.
    file.write(
        "# codes of bench 3\n\nVK6_PROGRAM_MODE_CODE = 111111111\nVK6_PRIMARY_ID_CODE=ABCDEFGHIJKLMNOP\n");
    // Closing flushes the buffered text so that the loader can read it. The file itself stays
    // until the QTemporaryFile is destroyed.
    file.close();
    const auto result = LoadKeySettings(
        FakeEnvironment({{QStringLiteral("VK6_KEYS_FILE"), file.fileName()},
                         {QStringLiteral("VK6_PROGRAM_MODE_CODE"), "222222222"},
                         {QStringLiteral("VK6_DIAGNOSTIC_ID_CODE"), "00112233445566778899aabbccddeeff"}}));
    ASSERT_TRUE(result.keys) << result.error.toStdString();
    EXPECT_EQ(Text(result.keys->programModeCode), "222222222");
    EXPECT_EQ(Text(result.keys->primaryIdCode), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(Text(result.keys->alternateIdCode), VK6_DEFAULT_ALTERNATE_ID_CODE);
    // The 32 hex digits become 16 bytes, two digits each: the second pair "11" is byte 1 and the
    // lowercase "ff" is byte 15.
    EXPECT_EQ(result.keys->diagnosticIdCode[1], 0x11);
    EXPECT_EQ(result.keys->diagnosticIdCode[15], 0xFF);
}

TEST(KeySettings, MalformedValuesNameTheSettingButNeverShowTheValue) {
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"VK6_PROGRAM_MODE_CODE", "12345678"},   // too short
        {"VK6_PROGRAM_MODE_CODE", "12345678X"},  // not a digit
        {"VK6_PRIMARY_ID_CODE", "SHORTCODE"},
        {"VK6_ALTERNATE_ID_CODE", "ABCDEFGHIJKLMNOPQ"},  // 17 characters
        {"VK6_DIAGNOSTIC_ID_CODE", "00112233445566778899AABBCCDDEEGG"},
        {"VK6_PRIMARY_ID_CODE", "VK6M517H 9RWIDC0"},                     // a blank inside
        {"VK6_DIAGNOSTIC_ID_CODE", "00112233445566778899AABBCCDDEE F"},  // toUInt would take " F"
    };
    for (const auto& c : cases) {
        // One setting is given per case and the rest fall back to defaults, so a refusal can come
        // from this value alone.
        const auto result =
            LoadKeySettings(FakeEnvironment({{QLatin1String(c.name), QLatin1String(c.value)}}));
        EXPECT_FALSE(result.keys) << c.name << "=" << c.value;
        EXPECT_TRUE(result.error.contains(QLatin1String(c.name))) << result.error.toStdString();
        EXPECT_FALSE(result.error.contains(QLatin1String(c.value))) << result.error.toStdString();
    }
}

// A name the file does not know, or one it gives twice, would leave a default in force without a word.
TEST(KeySettings, AKeyFileLineThatCannotCountIsAnErrorNamingTheLine) {
    const struct {
        const char* name;
        const char* text;
        const char* expected;  // the error holds this
    } cases[] = {
        {"UnknownName",
         "# bench 3\nVK6_PRIMARY_ID_CODE=ABCDEFGHIJKLMNOP\nVK6_PRIMARY_IDCODE=ABCDEFGHIJKLMNOP\n", "line 3"},
        {"RepeatedName", "VK6_PROGRAM_MODE_CODE=111111111\n\nVK6_PROGRAM_MODE_CODE=222222222\n", "line 3"},
        {"BlankInsideAValue", "\nVK6_ALTERNATE_ID_CODE=ABCDEFGH JKLMNOP\n", "line 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(c.text);
        file.close();
        const auto result =
            LoadKeySettings(FakeEnvironment({{QStringLiteral("VK6_KEYS_FILE"), file.fileName()}}));
        EXPECT_FALSE(result.keys);
        EXPECT_TRUE(result.error.contains(QLatin1String(c.expected))) << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(file.fileName())) << result.error.toStdString();
        EXPECT_FALSE(result.error.contains(QStringLiteral("ABCDEFGH"))) << "a value shows";
    }
}

TEST(KeySettings, AKeyFileThatIsNoSmallRegularFileIsAnError) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto path = [&](const char* name) { return QDir(dir.path()).filePath(QLatin1String(name)); };
    QFile big(path("big"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 100 KiB is 102400 bytes against a limit of 65536. The content is one long comment, so
    // nothing but the size can be the reason for refusal.
    big.write(QByteArray(100 * 1024, '#'));  // comments only, but no key file is that long
    big.close();
    struct Case {
        QString path;
        const char* reason;
    };
    std::vector<Case> cases = {
        {QStringLiteral("/nonexistent/keys"), "No such file"},
        {dir.path(), "directory"},
        {path("big"), "larger than 64 KiB"},
    };
#ifdef _WIN32
    cases.push_back({QStringLiteral("NUL"), "device"});
#else
    // Opening a FIFO for reading normally blocks until a writer appears, so the kind of file has
    // to be found out without such an open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    // The link must be judged by its target: /dev/zero delivers bytes without end, so reading up
    // to the end of the file would not finish.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero")));
    cases.push_back({path("fifo"), "FIFO"});  // a FIFO without a writer used to hang the start
    cases.push_back({path("zero"), "device"});
#endif
    for (const auto& c : cases) {
        const auto result = LoadKeySettings(FakeEnvironment({{QStringLiteral("VK6_KEYS_FILE"), c.path}}));
        EXPECT_FALSE(result.keys) << c.reason;
        EXPECT_TRUE(result.error.startsWith(QStringLiteral("VK6_KEYS_FILE"))) << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(QLatin1String(c.reason))) << result.error.toStdString();
    }
}

}  // namespace
