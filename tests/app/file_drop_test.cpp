// Files dropped on the main window: the first local file replaces the image; a file that cannot be read
// is reported and changes nothing.
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "crc16.h"
#include "main_window_fixture.h"

namespace {

constexpr uint32_t kRomStart = 0xFFFC0000u;
constexpr size_t kImageSize = 0x40000;
constexpr size_t kCrcCovered = 0x3C000;  // ROM start to the CRC end

QByteArray Hex2(unsigned value) {
    return QByteArray::number(value & 0xFF, 16).rightJustified(2, '0').toUpper();
}

// S3 records of `data` from `address`, 16 bytes each, between a header and an end record.
QByteArray Motorola(uint32_t address, const std::vector<uint8_t>& data) {
    QByteArray text = "S00600004844521B\r\n";
    for (size_t at = 0; at < data.size(); at += 16) {
        const size_t n = std::min<size_t>(16, data.size() - at);
        const uint32_t a = address + static_cast<uint32_t>(at);
        QByteArray record = "S3" + Hex2(static_cast<unsigned>(n + 5));
        unsigned sum = static_cast<unsigned>(n + 5);
        for (const int shift : {24, 16, 8, 0}) {
            record += Hex2(a >> shift);
            sum += (a >> shift) & 0xFF;
        }
        for (size_t i = 0; i < n; ++i) {
            record += Hex2(data[at + i]);
            sum += data[at + i];
        }
        text += record + Hex2(0xFF - (sum & 0xFF)) + "\r\n";
    }
    return text + "S70500000000FA\r\n";
}

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed);
    return bytes;
}

QString CrcLine(const std::vector<uint8_t>& image) {
    const uint16_t crc = Crc16X25(std::span<const uint8_t>(image.data(), kCrcCovered));
    return QStringLiteral("CRC: %1").arg(crc, 4, 16, QLatin1Char('0')).toUpper();
}

class FileDropTest : public MainWindowTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        form.settings().main.debugDisplay = true;
        form.controller()->DebugDisplay = true;
    }

    QString Write(const QString& name, const QByteArray& content) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // A drag over `target` and a drop there, as the platform delivers them; false when the drag was refused.
    bool Drop(const QList<QUrl>& urls, QWidget* target = nullptr) {
        if (target == nullptr) target = &form;
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QApplication::sendEvent(target, &drop);
        QApplication::processEvents();  // the import runs once the drop is over
        return drop.isAccepted();
    }

    QTemporaryDir dir;
};

TEST_F(FileDropTest, MotorolaFileDroppedOnWindowOrLogReplacesTheImage) {
    const std::vector<uint8_t> data = Pattern(4096, 3);
    std::vector<uint8_t> expected(kImageSize, 0xFF);
    std::copy(data.begin(), data.end(), expected.begin());
    const QString first = Write(QStringLiteral("new.MOT"), Motorola(kRomStart, data));
    const QString second = Write(QStringLiteral("other.mot"), Motorola(kRomStart, Pattern(4096, 90)));

    for (QWidget* target : {static_cast<QWidget*>(&form), form.SPTMemo->viewport()}) {
        SCOPED_TRACE(target->objectName().toStdString());
        form.MnClearClick();
        form.controller()->FirmwareImage.assign(kImageSize, 0x00);
        ASSERT_TRUE(Drop({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}, target));
        EXPECT_EQ(form.DropFileName, first);
        EXPECT_EQ(form.controller()->FirmwareImage, expected);
        EXPECT_TRUE(form.controller()->ImagePresent);
        EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("プログラムデータ読み込み終了[4096Bytes]"),
                                           CrcLine(expected), QStringLiteral("OK: Read ROM Data")}));
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(FileDropTest, UnreadableFileIsReportedAndChangesNothing) {
    QDir(dir.path()).mkdir(QStringLiteral("folder.HEX"));
    const QString cases[] = {dir.filePath(QStringLiteral("gone.hex")),
                             dir.filePath(QStringLiteral("folder.HEX"))};
    const std::vector<uint8_t> before = form.controller()->FirmwareImage;
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        messages.clear();
        ASSERT_TRUE(Drop({QUrl::fromLocalFile(path)}));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(messages[0].text.startsWith(QDir::toNativeSeparators(path) + QStringLiteral("\n\n")));
        EXPECT_GT(messages[0].text.size(), QDir::toNativeSeparators(path).size() + 2) << "no reason given";
        EXPECT_EQ(LogLines(), QStringList{});
        EXPECT_EQ(form.controller()->FirmwareImage, before);
        EXPECT_TRUE(form.controller()->ImagePresent);
    }
}

TEST_F(FileDropTest, OtherFileTypeIsRefusedWithoutCrcLine) {
    const std::vector<uint8_t> before = form.controller()->FirmwareImage;
    ASSERT_TRUE(Drop({QUrl::fromLocalFile(Write(QStringLiteral("image.bin"), QByteArray(16, '\0')))}));
    EXPECT_EQ(LogLines(), QStringList{QStringLiteral("NG: Read ROM Data")});
    EXPECT_EQ(form.controller()->FirmwareImage, before);
}

TEST_F(FileDropTest, DragsWithoutLocalFilesOrDuringAnUpdateAreRefused) {
    const QString file = Write(QStringLiteral("new.mot"), Motorola(kRomStart, Pattern(16, 1)));
    EXPECT_FALSE(Drop({QUrl(QStringLiteral("https://example.com/new.mot"))}));
    EXPECT_FALSE(Drop({}));
    form.setEnabled(false);  // as while an update runs
    EXPECT_FALSE(Drop({QUrl::fromLocalFile(file)}));
    EXPECT_EQ(LogLines(), QStringList{});
    EXPECT_EQ(form.DropFileName, QString());
}

}  // namespace
