// The desktop tool refuses to start with a malformed code: it names the setting (never its value) and
// opens no port.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// Starts the tool with one more variable and returns what its error box said on stderr.
QString StartupError(const QString& name, const QString& value) {
    QTemporaryDir comDir;  // an empty port directory: a started window would not find it empty-handed
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VK6_COM_DIR"), comDir.path());
    env.insert(name, value);
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(VK6UPDATE_EXECUTABLE), {});
    if (!tool.waitForStarted(10000)) return QStringLiteral("did not start");
    // The message box stays up (nobody presses OK here); what it says is on stderr too, after whatever
    // Qt itself warns about first (a missing runtime directory, no audio device).
    QByteArray stderrText;
    for (int i = 0; i < 100 && !stderrText.contains(name.toLocal8Bit()); ++i) {
        tool.waitForReadyRead(100);
        stderrText += tool.readAllStandardError();
    }
    tool.kill();
    tool.waitForFinished(10000);
    stderrText += tool.readAllStandardError();
    return QString::fromLocal8Bit(stderrText);
}

TEST(StartWithMalformedKey, NamesTheSettingAndGoesNoFurther) {
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"VK6_PROGRAM_MODE_CODE", "12345678X"},
        {"VK6_PRIMARY_ID_CODE", "SHORT"},
    };
    for (const auto& c : cases) {
        const QString text = StartupError(QLatin1String(c.name), QLatin1String(c.value));
        EXPECT_TRUE(text.contains(QLatin1String(c.name))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String(c.value))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("がオープン出来ません"))) << "no port was touched";
    }
}

TEST(StartWithMalformedKey, AFifoAsKeyFileIsNamedNotWaitedOn) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("keys"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString text = StartupError(QStringLiteral("VK6_KEYS_FILE"), fifo);
    EXPECT_TRUE(text.contains(QStringLiteral("VK6_KEYS_FILE")) && text.contains(QStringLiteral("FIFO")))
        << "the start waited on the FIFO: " << text.toStdString();
}

}  // namespace
