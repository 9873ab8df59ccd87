// Files dropped on the main window: the first local file replaces the image; a file that cannot be read
// is reported and changes nothing.
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "tests/app/main_window_fixture.h"
#include "writer/image/crc16.h"

namespace {

// Writes Motorola S-record and Intel HEX texts into a temporary directory, sends them to the main
// window as synthetic drag and drop events, and checks the ROM image, the log lines and the
// message boxes that result. The record builders compute real checksums, so a record is bad only
// where a test damages it on purpose. Each test goes through Drop(), which handles the queued
// import before it returns, so the checks can follow at once. The image belongs to the form's
// controller and carries over from one drop to the next within a test.
constexpr uint32_t kRomStart = 0xFFFC0000u;
constexpr size_t kImageSize = 0x40000;
constexpr size_t kCrcCovered = 0x3C000;  // ROM start to the CRC end

// Only the low byte is kept, so callers can pass a shifted address unmasked: 0xFFFC gives "FC",
// and 5 is padded to "05".
QByteArray Hex2(unsigned value) {
    return QByteArray::number(value & 0xFF, 16).rightJustified(2, '0').toUpper();
}

// S3 records of `data` from `address`, 16 bytes each, between a header and an end record.
QByteArray Motorola(uint32_t address, const std::vector<uint8_t>& data) {
    QByteArray text = "S00600004844521B\r\n";
    for (size_t at = 0; at < data.size(); at += 16) {
        const size_t n = std::min<size_t>(16, data.size() - at);
        const uint32_t a = address + static_cast<uint32_t>(at);
        // The count covers four address bytes, the data and the checksum byte: a full record of 16
        // gives 21, written as 15.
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
        // The checksum is the ones' complement of the low byte of the sum over count, address and
        // data. The fixed end record shows it: 05 and four zero bytes add up to 05, and FF - 05 =
        // FA.
        text += record + Hex2(0xFF - (sum & 0xFF)) + "\r\n";
    }
    return text + "S70500000000FA\r\n";
}

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    // The step 7 is odd, so 256 bytes in a row hold each value once, and two different seeds
    // differ at every position: seeds 3 and 90 stay 87 apart throughout.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed);
    return bytes;
}

QString CrcLine(const std::vector<uint8_t>& image) {
    // The span takes its length from kCrcCovered, not from the vector, so the image must hold at
    // least that many bytes.
    const uint16_t crc = Crc16X25(std::span<const uint8_t>(image.data(), kCrcCovered));
    return QStringLiteral("CRC: %1").arg(crc, 4, 16, QLatin1Char('0')).toUpper();
}

class FileDropTest : public MainWindowTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The switch is set both in the settings and in the log object. With it on, an import also
        // logs the bytes read and the CRC.
        form.settings().main.debugDisplay = true;
        form.controller()->Log().SetDebugDisplay(true);
    }

    QString Write(const QString& name, const QByteArray& content) {
        const QString path = dir.filePath(name);
        QFile file(path);
        // ASSERT_TRUE cannot stand in a function that returns a value. The file is closed and
        // flushed when `file` goes out of scope, so the caller gets the path of a finished file.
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
        // Cleared first, so that acceptance afterwards can only come from a handler.
        enter.setAccepted(false);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QApplication::sendEvent(target, &drop);
        QApplication::processEvents();  // the import runs once the drop is over
        // Also false when the drag was taken but the drop itself was not.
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

    // The log's viewport is tried as well because a scroll area receives its drag and drop events
    // there.
    for (QWidget* target : {static_cast<QWidget*>(&form), form.SPTMemo->viewport()}) {
        SCOPED_TRACE(target->objectName().toStdString());
        form.MnClearClick();
        // Zeros are not the erased value FF, so a byte the import leaves alone shows up, and the
        // second pass cannot succeed on the result of the first.
        form.controller()->Image().MutableBytes().assign(kImageSize, 0x00);
        ASSERT_TRUE(Drop({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}, target));
        EXPECT_EQ(form.DropFileName, first);
        EXPECT_EQ(form.controller()->Image().Bytes(), expected);
        EXPECT_TRUE(form.controller()->Image().Present());
        EXPECT_EQ(
            LogLines(),
            (QStringList{QStringLiteral("プログラムデータ読み込み終了[4096Bytes]"), CrcLine(expected),
                         QStringLiteral("OK: Read ROM Data"),
                         QStringLiteral("ファイルから4096バイト読み込みました。残りは消去状態(FFh)です")}));
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(FileDropTest, UnreadableFileIsReportedAndChangesNothing) {
    QDir(dir.path()).mkdir(QStringLiteral("folder.HEX"));
    // Nobody writes to the FIFO: opening it to read would hang the window.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.mot"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.hex"))));
    // All four names end in an accepted type, so the failure comes from the reading: a missing
    // file, a directory, a pipe, and a link to a device that never reaches an end.
    const QString cases[] = {
        dir.filePath(QStringLiteral("gone.hex")), dir.filePath(QStringLiteral("folder.HEX")),
        dir.filePath(QStringLiteral("pipe.mot")), dir.filePath(QStringLiteral("zero.hex"))};
    const std::vector<uint8_t> before = form.controller()->Image().Bytes();
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        messages.clear();
        // The drop is accepted even for these files; the failure is reported by the message box,
        // not by refusing the drag.
        ASSERT_TRUE(Drop({QUrl::fromLocalFile(path)}));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(messages[0].text.startsWith(QDir::toNativeSeparators(path) + QStringLiteral("\n\n")));
        // The 2 counts the two line feeds after the path, so at least one character of reason must
        // follow them.
        EXPECT_GT(messages[0].text.size(), QDir::toNativeSeparators(path).size() + 2) << "no reason given";
        EXPECT_EQ(LogLines(), QStringList{});
        EXPECT_EQ(form.controller()->Image().Bytes(), before);
        EXPECT_TRUE(form.controller()->Image().Present());
    }
}

TEST_F(FileDropTest, OtherFileTypeIsRefusedWithoutCrcLine) {
    const std::vector<uint8_t> before = form.controller()->Image().Bytes();
    // The drag is accepted here too, and the refusal is said in the log. Debug display is on, so a
    // CRC line would be seen if one were written.
    ASSERT_TRUE(Drop({QUrl::fromLocalFile(Write(QStringLiteral("image.bin"), QByteArray(16, '\0')))}));
    EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("NG: Read ROM Data"),
                                       QStringLiteral("読み込めるのは .HEX と .MOT のファイルだけです")}));
    EXPECT_EQ(form.controller()->Image().Bytes(), before);
}

// An Intel HEX record of any type with its checksum.
QByteArray Intel(uint8_t type, uint16_t offset, const std::vector<uint8_t>& data) {
    QByteArray record =
        ":" + Hex2(static_cast<unsigned>(data.size())) + Hex2(offset >> 8) + Hex2(offset) + Hex2(type);
    unsigned sum = static_cast<unsigned>(data.size()) + (offset >> 8) + (offset & 0xFF) + type;
    for (const uint8_t byte : data) {
        record += Hex2(byte);
        sum += byte;
    }
    // Two's complement here, unlike Motorola(). For type 04 with data FF FC the sum is 2 + 4 + 255
    // + 252 = 513, 513 % 256 = 1, and 256 - 1 gives the last FF of ":02000004FFFCFF".
    return record + Hex2((256 - sum % 256) % 256) + "\r\n";
}

TEST_F(FileDropTest, IntelDropsSayWhatTheRestOfTheImageIs) {
    // A copy, because the drops below change the image.
    const std::vector<uint8_t> embedded = form.controller()->Image().Bytes();
    // A byte of the built-in image that is neither erased (FF) nor wiped (00), away from the file's bytes.
    size_t probe = 0x200;
    while (embedded[probe] == 0xFF || embedded[probe] == 0x00) ++probe;
    // Sets the upper address half to FFFC, so later offsets count from kRomStart: offset 0x0100 is
    // image byte 0x100.
    const QByteArray linear = Intel(0x04, 0, {0xFF, 0xFC});
    const QString part =
        Write(QStringLiteral("part.hex"), linear + Intel(0x00, 0x0100, {0x12, 0x34}) + ":00000001FF\r\n");
    QByteArray badSum = Intel(0x00, 0, {1, 2});
    // Cuts off the right checksum FB and the line end; the 00 put there below makes this record,
    // the file's third line, wrong in its sum only.
    badSum.chop(4);
    const QString broken = Write(QStringLiteral("broken.hex"),
                                 linear + Intel(0x00, 0x10, {5}) + badSum + "00\r\n:00000001FF\r\n");
    const QString empty = Write(QStringLiteral("empty.hex"), ":00000001FF\r\n");
    // Cut short by an interrupted copy: whole up to its third line, no end record.
    const QString cut = Write(QStringLiteral("cut.hex"),
                              linear + Intel(0x00, 0x0100, {0x12, 0x34}) + Intel(0x00, 0x0200, {0x56}));
    // Cut inside its last record.
    const QString cutInRecord =
        Write(QStringLiteral("cutrec.hex"), linear + Intel(0x00, 0x0100, {0x12, 0x34}) + ":0400020");
    // The order of the rows matters, since each drop starts from the image the row before left:
    // the same part.hex is expected to report three different rests. In the cut record the count
    // 04 calls for 1 + 2 * (4 + 5) = 19 characters, while ":0400020" has 8.
    const struct {
        QString file;
        QStringList lines;  // the forced lines after the drop
        uint8_t restByte;   // a byte no record of the file covers
    } drops[] = {
        {empty,
         {"OK: Read ROM Data", "ファイルにデータがありません。ＲＯＭデータは全て組み込みのＲＯＭデータです"},
         embedded[probe]},
        {part,
         {"OK: Read ROM Data", "ファイルから2バイト読み込みました。残りは組み込みのＲＯＭデータです"},
         embedded[probe]},
        {part,
         {"OK: Read ROM Data", "ファイルから2バイト読み込みました。残りは前に読み込んだファイルのデータです"},
         embedded[probe]},
        {broken, {"NG: Read ROM Data", "3行目: チェックサムが一致しません"}, 0x00},
        {cut,
         {"NG: Read ROM Data", "3行目でファイルが終わっています。終了レコード(:00000001FF)がありません"},
         0x00},
        {cutInRecord,
         {"NG: Read ROM Data",
          "3行目: バイト数では19文字のはずが8文字です(行が切れているか、つながっています)"},
         0x00},
        // After a failed import the image is wiped: the next file starts from an erased image.
        {part, {"OK: Read ROM Data", "ファイルから2バイト読み込みました。残りは消去状態(FFh)です"}, 0xFF},
    };
    form.settings().main.debugDisplay = false;  // the forced lines only
    form.controller()->Log().SetDebugDisplay(false);
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.lines.join(QLatin1Char(' ')).toStdString());
        form.MnClearClick();
        ASSERT_TRUE(Drop({QUrl::fromLocalFile(drop.file)}));
        EXPECT_EQ(LogLines(), drop.lines);
        EXPECT_EQ(form.controller()->Image().MutableBytes()[probe], drop.restByte);
    }
    EXPECT_EQ(form.controller()->Image().MutableBytes()[0x100], 0x12);
}

TEST_F(FileDropTest, DragsWithoutLocalFilesOrDuringAnUpdateAreRefused) {
    // A good file, so that only the disabled window can be the reason for the third refusal.
    const QString file = Write(QStringLiteral("new.mot"), Motorola(kRomStart, Pattern(16, 1)));
    EXPECT_FALSE(Drop({QUrl(QStringLiteral("https://example.com/new.mot"))}));
    EXPECT_FALSE(Drop({}));
    form.setEnabled(false);  // as while an update runs
    EXPECT_FALSE(Drop({QUrl::fromLocalFile(file)}));
    EXPECT_EQ(LogLines(), QStringList{});
    EXPECT_EQ(form.DropFileName, QString());
}

}  // namespace
