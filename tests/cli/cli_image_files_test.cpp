// Image files that would wipe or mis-flash a module, end to end: vk6update-cli against vk6sim processes. A
// refused file costs the module not one byte and says why; a good one ends up in the module's flash exactly.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <functional>

#include "sim/sample_firmware.h"
#include "tests/cli/cli_rig.h"

using namespace clitest;

namespace {

constexpr int kCom = 5;
constexpr qsizetype kProtectedTop = 16384;  // never written, never erased on the RX231
const char* const kNewerVersion = "V1.03.000";

QByteArray Hex2(unsigned value) {
    return QByteArray::number(value & 0xFF, 16).rightJustified(2, '0').toUpper();
}

// One S3 record with its checksum.
QByteArray S3(uint32_t address, const QByteArray& data) {
    QByteArray record = "S3" + Hex2(static_cast<unsigned>(data.size() + 5));
    unsigned sum = static_cast<unsigned>(data.size() + 5);
    for (const int shift : {24, 16, 8, 0}) {
        record += Hex2(address >> shift);
        sum += (address >> shift) & 0xFF;
    }
    for (const char byte : data) {
        record += Hex2(static_cast<uint8_t>(byte));
        sum += static_cast<uint8_t>(byte);
    }
    return record + Hex2(0xFF - (sum & 0xFF)) + "\n";
}

// One Intel HEX record of any type with its checksum.
QByteArray Intel(uint8_t type, uint16_t offset, const QByteArray& data) {
    QByteArray record =
        ":" + Hex2(static_cast<unsigned>(data.size())) + Hex2(offset >> 8) + Hex2(offset) + Hex2(type);
    unsigned sum = static_cast<unsigned>(data.size()) + (offset >> 8) + (offset & 0xFF) + type;
    for (const char byte : data) {
        record += Hex2(static_cast<uint8_t>(byte));
        sum += static_cast<uint8_t>(byte);
    }
    return record + Hex2((256 - sum % 256) % 256) + "\n";
}

const QByteArray kIntelEnd = ":00000001FF\n";
const QByteArray kMotorolaEnd = "S70500000000FA\n";

QByteArray Bytes(const std::vector<uint8_t>& image) {
    return QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
}

// The files of one test, in a directory of their own.
class Files {
  public:
    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    QString Write(const QString& name, const QByteArray& content) const {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return Path(name);
    }
    // The image as srec_cat (not our code) writes it from `start`: format "-intel" or "-motorola", records
    // of up to `block` data bytes.
    QString Tool(const QString& name, const std::vector<uint8_t>& image, uint32_t start, const char* format,
                 int block) const {
        const QString bin = Write(name + QStringLiteral(".bin"), Bytes(image));
        QProcess srecCat;
        srecCat.start(QStringLiteral("srec_cat"),
                      {bin, "-binary", "-offset", QString::number(start), "-o", Path(name), format,
                       "-Output_Block_Size", QString::number(block)});
        EXPECT_TRUE(srecCat.waitForFinished(30000));
        EXPECT_EQ(srecCat.exitCode(), 0) << srecCat.readAllStandardError().constData();
        return Path(name);
    }

    // The first half of a file's lines, as a copy cut short by a full disk or an interrupted transfer.
    QString FirstHalf(const QString& name, const QString& whole) const {
        QFile file(whole);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QByteArray half;
        for (qsizetype i = 0; i < lines.size() / 2; ++i) half += lines[i] + '\n';
        return Write(name, half);
    }

  private:
    QTemporaryDir dir_;
};

// A linear base at the ROM start, two data records and a third cut after eight of its sixteen data bytes,
// chosen so that the bytes left sum to 0: the missing checksum read as 0 then "matched" (1 cut in 256).
QByteArray HexCutWhereTheSumFits() {
    QByteArray data(16, '\0');
    for (int i = 0; i < 16; ++i) data[i] = static_cast<char>(0x30 + i * 11);
    unsigned sum = 0x10 + 0x00 + 0x20 + 0x00;  // count, offset 0x0020, type
    for (int i = 0; i < 7; ++i) sum += static_cast<uint8_t>(data[i]);
    data[7] = static_cast<char>((256 - sum % 256) % 256);
    const QByteArray cut = Intel(0x00, 0x0020, data).left(9 + 16);
    return Intel(0x04, 0, "\xFF\xFC") + Intel(0x00, 0x0000, QByteArray(16, '\x11')) +
           Intel(0x00, 0x0010, QByteArray(16, '\x22')) + cut + "\n";
}

// --- files the update must refuse before any port opens, and what `image` says of them ---------------

struct BadFileCase {
    friend void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::function<QString(const Files&)> make;
    int exitCode;         // 2: the file cannot be used at all; 1: its content is no image to write
    const char* reason;   // the update's failure_reason (exit status 1)
    const char* message;  // what stderr and the JSON error say
};

class CliBadImageFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(CliBadImageFile, ImageSaysWhyAndUpdateSendsNothing) {
    const BadFileCase& c = GetParam();
    Files files;
    const QString file = c.make(files);
    CliRig rig;

    const CliRun check = rig.Run({"image", file, "--json"}, {}, 30000);
    EXPECT_TRUE(check.finished) << "the image command hung";
    EXPECT_EQ(check.exitCode, c.exitCode) << check.err.constData();
    EXPECT_TRUE(QString::fromUtf8(check.err).contains(QLatin1String(c.message))) << check.err.constData();
    EXPECT_TRUE(check.Json()[QStringLiteral("error")].toString().contains(QLatin1String(c.message)));

    SimProcess& sim = rig.AddSim(kCom);
    ASSERT_TRUE(sim.Started());
    const QByteArray flashBefore = sim.Flash();
    const CliRun run = rig.Run(
        QStringList{"update", "--port", "COM5", "--image", file, "--json"} + FastUpdateArgs(), {}, 30000);
    const QJsonObject report = sim.Stop();
    EXPECT_TRUE(run.finished) << "the update hung";
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(QLatin1String(c.message))) << run.err.constData();
    const QJsonObject json = run.Json();
    EXPECT_EQ(json[QStringLiteral("result")].toString(), QStringLiteral("NG"));
    if (c.exitCode == 1) {
        EXPECT_EQ(json[QStringLiteral("failed_step")].toString(), QStringLiteral("image"));
        EXPECT_EQ(json[QStringLiteral("failure_reason")].toString(), QLatin1String(c.reason));
        EXPECT_TRUE(json[QStringLiteral("failure_detail")].toString().contains(QLatin1String(c.message)));
    }
    EXPECT_EQ(report[QStringLiteral("bytes_received")].toInt(-1), 0) << "the module saw a byte";
    ASSERT_TRUE(report[QStringLiteral("commands")].isObject());
    EXPECT_TRUE(report[QStringLiteral("commands")].toObject().isEmpty()) << "the module took a frame";
    EXPECT_EQ(sim.Flash(), flashBefore);
    EXPECT_EQ(report[QStringLiteral("rom_version")].toString(), QLatin1String(vk6sim::kSampleVersionOld));
}

QString EmptyFile(const Files& f, const char* name) {
    return f.Write(QLatin1String(name), {});
}

INSTANTIATE_TEST_SUITE_P(
    Files, CliBadImageFile,
    ::testing::Values(
        BadFileCase{"Missing", [](const Files& f) { return f.Path("missing.mot"); }, 2, "", "No such file"},
        BadFileCase{"Directory",
                    [](const Files& f) {
                        QDir().mkdir(f.Path("folder.hex"));
                        return f.Path("folder.hex");
                    },
                    2, "", "directory"},
        // Nobody ever writes to it: an open or read that waited would hang the tool.
        BadFileCase{"Fifo",
                    [](const Files& f) {
                        EXPECT_EQ(::mkfifo(QFile::encodeName(f.Path("fifo.mot")).constData(), 0600), 0);
                        return f.Path("fifo.mot");
                    },
                    2, "", "FIFO"},
        BadFileCase{"LinkToDevZero",
                    [](const Files& f) {
                        EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), f.Path("zero.hex")));
                        return f.Path("zero.hex");
                    },
                    2, "", "device"},
        BadFileCase{"OverTheSizeCap",
                    [](const Files& f) {
                        QFile huge(f.Path("huge.mot"));
                        EXPECT_TRUE(huge.open(QIODevice::WriteOnly));
                        EXPECT_TRUE(huge.resize(qint64{64} * 1024 * 1024 + 1));  // sparse
                        return f.Path("huge.mot");
                    },
                    2, "", "larger than 64 MiB"},
        BadFileCase{"WrongExtension", [](const Files& f) { return f.Write("fw.bin", QByteArray(16, 'x')); },
                    2, "", ".HEX"},
        BadFileCase{"BadChecksumLine3",
                    [](const Files& f) {
                        QByteArray broken = S3(0xFFFC0020, "\x03");
                        broken[13] = broken[13] == '0' ? '1' : '0';
                        return f.Write("sum.mot",
                                       "S00600004844521B\n" + S3(0xFFFC0000, "\x01") + broken + kMotorolaEnd);
                    },
                    1, "image-import", "line 3: bad checksum"},
        BadFileCase{"OutOfRangeLine2",
                    [](const Files& f) {
                        return f.Write("range.mot",
                                       S3(0xFFFC0000, "\x01") + S3(0x00001000, "\x02") + kMotorolaEnd);
                    },
                    1, "image-import", "line 2: address 00001000 is outside the ROM range FFFC0000-FFFFFFFF"},
        // Cut short: half of each firmware laid over the embedded image, or over an erased one.
        BadFileCase{"HexCutInHalf",
                    [](const Files& f) {
                        return f.FirstHalf("cut.hex",
                                           f.Tool("fw.hex", vk6sim::MakeSampleFirmware(kNewerVersion),
                                                  vk6sim::kSampleImageStart, "-intel", 32));
                    },
                    1, "image-import", "without its end record (:00000001FF): it is cut short"},
        BadFileCase{"MotCutInHalf",
                    [](const Files& f) {
                        return f.FirstHalf("cut.mot",
                                           f.Tool("fw.mot", vk6sim::MakeSampleFirmware(kNewerVersion),
                                                  vk6sim::kSampleImageStart, "-motorola", 32));
                    },
                    1, "image-import", "without its end record (S7/S8/S9): it is cut short"},
        // Its missing bytes used to be written as 0x00.
        BadFileCase{"HexCutInsideARecordWhoseSumFits",
                    [](const Files& f) { return f.Write("cut.hex", HexCutWhereTheSumFits()); }, 1,
                    "image-import",
                    "line 4: the byte count makes 43 characters but the line has 25 (a cut or joined line)"},
        BadFileCase{"HexWithARecordAfterItsEnd",
                    [](const Files& f) {
                        return f.Write("after.hex", Intel(0x04, 0, "\xFF\xFC") +
                                                        Intel(0x00, 0x0000, QByteArray(16, '\x11')) +
                                                        kIntelEnd + "\n" +
                                                        Intel(0x00, 0x0010, QByteArray(16, '\x22')));
                    },
                    1, "image-import", "line 5: a record after the end record"},
        BadFileCase{"MotWithALineThatIsNoRecord",
                    [](const Files& f) {
                        return f.Write("mark.mot", S3(0xFFFC0000, "\x01") + "FFFC0010\n" + kMotorolaEnd);
                    },
                    1, "image-import", "line 2: the line does not start with S"},
        BadFileCase{"MotWithAWrongS5Count",
                    [](const Files& f) {
                        return f.Write("count.mot", S3(0xFFFC0000, "\x01") + S3(0xFFFC0010, "\x02") +
                                                        "S5030001FB\n" + kMotorolaEnd);
                    },
                    1, "image-import", "line 3: the record count is 1; the data records before it number 2"},
        // Nothing at all is no image: not even its end record is there.
        BadFileCase{"EmptyMot", [](const Files& f) { return EmptyFile(f, "e.mot"); }, 1, "image-import",
                    "the file holds no record, not even the end record (S7/S8/S9)"},
        BadFileCase{"TextFileMot",
                    [](const Files& f) { return f.Write("notes.mot", "Release notes\r\nNothing here.\r\n"); },
                    1, "image-import", "line 1: the line does not start with S"},
        BadFileCase{"BinaryFileMot",
                    [](const Files& f) {
                        QByteArray bytes(4096, '\0');
                        for (qsizetype i = 0; i < bytes.size(); ++i)
                            bytes[i] = static_cast<char>(0x80 + i * 37 % 128);
                        return f.Write("firmware.mot", bytes);
                    },
                    1, "image-import", "line 1: the line does not start with S"},
        BadFileCase{"EmptyHex", [](const Files& f) { return EmptyFile(f, "e.hex"); }, 1, "image-import",
                    "the file holds no record, not even the end record (:00000001FF)"},
        // It imports "OK" with nothing in it: Intel overlays the built-in image, which would be flashed
        // under the file's name.
        BadFileCase{"HexWithOnlyItsEndRecord", [](const Files& f) { return f.Write("eof.hex", kIntelEnd); },
                    1, "image-no-data", "write the embedded image instead"},
        // Data only in the top 16 KB, which the update never writes: nothing of the file would be written.
        BadFileCase{"HexWithDataOnlyInTheProtectedTop",
                    [](const Files& f) {
                        return f.Write("top.hex", Intel(0x04, 0, "\xFF\xFF") +
                                                      Intel(0x00, 0xC000, QByteArray(64, '\x5A')) +
                                                      kIntelEnd);
                    },
                    1, "image-no-data", "no data for FFFC0000-FFFFBFFF"},
        BadFileCase{"MotWithDataOnlyInTheProtectedTop",
                    [](const Files& f) {
                        return f.Write("top.mot", S3(0xFFFFC000, QByteArray(64, '\x5A')) + kMotorolaEnd);
                    },
                    1, "image-no-data", "erase the module and write nothing"},
        // The file's bytes below the top are all erased bytes: all the update would do is erase.
        BadFileCase{"MotOfErasedBytesOnly",
                    [](const Files& f) {
                        return f.Write("ff.mot", S3(0xFFFC0000, QByteArray(64, '\xFF')) + kMotorolaEnd);
                    },
                    1, "image-blank", "nothing to write"}),
    [](const auto& info) { return info.param.name; });

// --- images laid out for another ROM range ------------------------------------------------------------

struct RangeCase {
    friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    QStringList simArgs;
    QStringList cliArgs;
    std::function<QStringList(const Files&)> image;  // --image and its file, or nothing
    const char* reason;
    const char* message;
};

class CliImageForAnotherRom : public ::testing::TestWithParam<RangeCase> {};

TEST_P(CliImageForAnotherRom, IsRefusedBeforeAnyPortOpens) {
    const RangeCase& c = GetParam();
    Files files;
    CliRig rig;
    SimProcess& sim = rig.AddSim(kCom, c.simArgs);
    ASSERT_TRUE(sim.Started());
    const QByteArray flashBefore = sim.Flash();
    const CliRun run = rig.Run(QStringList{"update", "--port", "COM5", "--json"} + c.cliArgs +
                               c.image(files) + FastUpdateArgs());
    const QJsonObject report = sim.Stop();
    EXPECT_EQ(run.exitCode, 1) << run.err.constData();
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(QLatin1String(c.message))) << run.err.constData();
    const QJsonObject json = run.Json();
    EXPECT_EQ(json[QStringLiteral("failed_step")].toString(), QStringLiteral("image"));
    EXPECT_EQ(json[QStringLiteral("failure_reason")].toString(), QLatin1String(c.reason));
    EXPECT_EQ(report[QStringLiteral("bytes_received")].toInt(-1), 0) << "the module saw a byte";
    EXPECT_EQ(sim.Flash(), flashBefore);
}

QStringList NoImage(const Files&) {
    return {};
}

INSTANTIATE_TEST_SUITE_P(
    RomSizes, CliImageForAnotherRom,
    ::testing::Values(
        // The 256 KB built-in image at the bottom of a larger ROM: verified OK, boots into nothing.
        RangeCase{"EmbeddedUnder512K",
                  {"--rom-size", "512K"},
                  {"--rom-size", "512K"},
                  NoImage,
                  "image-range",
                  "laid out for FFFC0000-FFFFFFFF but the ROM size gives FFF80000-FFFFFFFF"},
        RangeCase{"EmbeddedUnder128K",
                  {"--rom-size", "128K"},
                  {"--rom-size", "128K"},
                  NoImage,
                  "image-range",
                  "but the ROM size gives FFFE0000-FFFFFFFF"},
        // A file's addresses are its own: a 256 KB file does not fit a 128 KB ROM.
        RangeCase{"MotFor256KUnder128K",
                  {"--rom-size", "128K"},
                  {"--rom-size", "128K"},
                  [](const Files& f) {
                      return QStringList{
                          "--image", f.Tool("fw.mot", vk6sim::MakeSampleFirmware(kNewerVersion), 0xFFFC0000,
                                            "-motorola", 32)};
                  },
                  "image-import",
                  "line 2: address FFFC0000 is outside the ROM range FFFE0000-FFFFFFFF"},
        // A record running past ROM end grows the image beyond the ROM range.
        RangeCase{"RecordPastRomEnd",
                  {},
                  {},
                  [](const Files& f) {
                      return QStringList{
                          "--image",
                          f.Write("past.mot", S3(0xFFFC0000, QByteArray(16, '\x01')) +
                                                  S3(0xFFFFFFF8, QByteArray(16, '\x02')) + kMotorolaEnd)};
                  },
                  "image-range",
                  "laid out for FFFC0000-100000007"}),
    [](const auto& info) { return info.param.name; });

// --- files the update must write exactly as they say --------------------------------------------------

struct GoodFileCase {
    friend void PrintTo(const GoodFileCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    QStringList romArgs;  // for the simulator and the tool alike
    uint32_t romStart;
    const char* format;
    int block;
    const char* base;
};

class CliGoodImageFile : public ::testing::TestWithParam<GoodFileCase> {};

TEST_P(CliGoodImageFile, EndsUpInTheModuleExactly) {
    const GoodFileCase& c = GetParam();
    Files files;
    const std::vector<uint8_t> firmware = vk6sim::MakeSampleFirmware(kNewerVersion);
    const QString file = files.Tool(c.format == std::string("-intel") ? "fw.hex" : "fw.mot", firmware,
                                    vk6sim::kSampleImageStart, c.format, c.block);
    CliRig rig;
    SimProcess& sim = rig.AddSim(kCom, c.romArgs);
    ASSERT_TRUE(sim.Started());
    const QByteArray flashBefore = sim.Flash();
    const CliRun run = rig.Run(QStringList{"update", "--port", "COM5", "--image", file, "--json"} +
                               c.romArgs + FastUpdateArgs());
    const QJsonObject report = sim.Stop();
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    const QJsonObject json = run.Json();
    EXPECT_EQ(json[QStringLiteral("image_bytes_from_file")].toInteger(),
              static_cast<qint64>(firmware.size()));
    EXPECT_EQ(json[QStringLiteral("image_base")].toString(), QLatin1String(c.base));
    EXPECT_EQ(report[QStringLiteral("rom_version")].toString(), QLatin1String(kNewerVersion));
    // Below the protected top the module holds the file's image where the file put it, erased elsewhere;
    // the top keeps what it held.
    QByteArray expected = flashBefore;
    const qsizetype written = expected.size() - kProtectedTop;
    const qsizetype at = static_cast<qsizetype>(vk6sim::kSampleImageStart - c.romStart);
    expected.replace(0, written, QByteArray(written, '\xFF'));
    expected.replace(at, written - at, Bytes(firmware).left(written - at));
    const QByteArray flash = sim.Flash();
    ASSERT_EQ(flash.size(), expected.size());
    EXPECT_TRUE(flash == expected) << "the module does not hold the file's image";
}

INSTANTIATE_TEST_SUITE_P(
    Files, CliGoodImageFile,
    ::testing::Values(
        // Records of 255 bytes are legal Intel HEX; none may be skipped.
        GoodFileCase{"IntelHexWith255ByteRecords", {}, 0xFFFC0000, "-intel", 255, "embedded"},
        GoodFileCase{"MotorolaWith32ByteRecords", {}, 0xFFFC0000, "-motorola", 32, "erased"},
        // A file says where its bytes go: a 256 KB firmware fits the top of a 512 KB ROM.
        GoodFileCase{
            "MotorolaFor256KIntoA512KRom", {"--rom-size", "512K"}, 0xFFF80000, "-motorola", 32, "erased"}),
    [](const auto& info) { return info.param.name; });

TEST(CliKeyFile, AFifoIsRefusedNotWaitedOn) {
    Files files;
    ASSERT_EQ(::mkfifo(QFile::encodeName(files.Path("keys")).constData(), 0600), 0);
    CliRig rig;
    SimProcess& sim = rig.AddSim(kCom);
    ASSERT_TRUE(sim.Started());
    const CliRun run =
        rig.Run({"update", "--port", "COM5"}, {QStringLiteral("VK6_KEYS_FILE=") + files.Path("keys")}, 30000);
    EXPECT_TRUE(run.finished) << "the tool waited on the FIFO";
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(QStringLiteral("VK6_KEYS_FILE"))) << run.err.constData();
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(QStringLiteral("FIFO"))) << run.err.constData();
    EXPECT_EQ(sim.Stop()[QStringLiteral("bytes_received")].toInt(-1), 0);
}

}  // namespace
