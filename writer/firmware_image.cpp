// The firmware image held by the controller and its CRC.
#include <QFile>
#include <algorithm>

#include "writer/crc16.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/hex_dump.h"
#include "writer/image_facts.h"
#include "writer/image_import.h"

namespace {

constexpr const char* kBuiltInImage = ":/vk6/HexData1.bin";

}  // namespace

void TFlashWrRXCont::ImageReset() {
    FirmwareImage.assign(map_.RomBytes(), 0xFF);
    ImagePresent = false;
    ImageFileWithoutData = false;
    FirmwareOrigin = ImageOrigin::Erased;
    FirmwareLayout = LayoutOf(map_);
}

void TFlashWrRXCont::ImageLoadEmbedded(std::span<const uint8_t> resource) {
    // Copied from offset 0 without clearing; a longer resource grows the image.
    if (FirmwareImage.size() < resource.size()) FirmwareImage.resize(resource.size(), 0xFF);
    std::copy(resource.begin(), resource.end(), FirmwareImage.begin());
    ImagePresent = true;
    ImageFileWithoutData = false;
    FirmwareOrigin = ImageOrigin::Embedded;
    // Whatever the map says now: the resource is the ROM from its fixed start.
    FirmwareLayout = {kEmbeddedImageStart, resource.size()};
}

void TFlashWrRXCont::ImageLoadBuiltIn() {
    QFile image(QString::fromLatin1(kBuiltInImage));
    if (!image.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = image.readAll();
    ImageLoadEmbedded(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size()));
}

uint16_t TFlashWrRXCont::ImageCrc() const {
    // ROM start through the CRC end; never past the image, whatever the map says now.
    return Crc16X25(WrittenPart(FirmwareImage, map_));
}

TFlashWrRXCont::ImageState TFlashWrRXCont::SaveImage() const {
    return {FirmwareImage,        ImagePresent,  FirmwareOrigin, FirmwareLayout,
            ImageFileWithoutData, ImportedBytes, LastImport,     LastImportBase};
}

void TFlashWrRXCont::RestoreImage(const ImageState& state) {
    FirmwareImage = state.bytes;
    ImagePresent = state.present;
    FirmwareOrigin = state.origin;
    FirmwareLayout = state.layout;
    ImageFileWithoutData = state.fileWithoutData;
    ImportedBytes = state.importedBytes;
    LastImport = state.lastImport;
    LastImportBase = state.lastImportBase;
}

QString TFlashWrRXCont::ImageSha256() const {
    return WrittenPartSha256(FirmwareImage, map_);
}

ImageRefusal TFlashWrRXCont::UpdateRefusal() const {
    if (!ImagePresent) return ImageRefusal::NoImage;
    // A ROM size the chip cannot erase is a setting to fix before the image's range is worth a word.
    const ImageRefusal plan = CheckErasePlanForUpdate(Cpu().erase, FirmwareImage, map_);
    if (plan == ImageRefusal::RomNotMapped) return plan;
    const ImageRefusal image =
        CheckImageForUpdate(ImagePresent, FirmwareLayout, FirmwareImage, map_, ImageFileWithoutData);
    return image != ImageRefusal::None ? image : plan;
}

int TFlashWrRXCont::ImportImageFile(const QString& path, QString* readError) {
    int result = 0;
    QString error;
    switch (ImageFileKindOf(path)) {
        case ImageFileKind::IntelHex:
            result = ImportIntelHex(path, &error);
            break;
        case ImageFileKind::Motorola:
            result = ImportMotorola(path, &error);
            break;
        case ImageFileKind::Unknown:
            return 0;
    }
    if (!error.isEmpty()) {
        if (readError) *readError = error;
        return 0;
    }
    AddLog(QStringLiteral("CRC: ") + HexDigits(ImageCrc(), 4), false);
    return result;
}

static int RunImport(TFlashWrRXCont& c, const QString& path, QString* readError, ImageFileKind kind,
                     Host& host, const TargetMap& map) {
    QString error;
    const auto text = ReadImportText(path, &error);
    if (!text) {
        if (readError) *readError = error;
        return 0;
    }
    const bool motorola = kind == ImageFileKind::Motorola;
    if (motorola) {
        c.LastImportBase = ImageOrigin::Erased;  // the parse erases the image first
    } else if (c.ImagePresent && LayoutFitsMap(c.FirmwareLayout, c.FirmwareImage.size(), map)) {
        c.LastImportBase = c.FirmwareOrigin;
    } else {
        // A wiped image (a failed import) or one laid out for another ROM size is nothing to build on.
        c.FirmwareImage.assign(map.RomBytes(), 0xFF);
        c.LastImportBase = ImageOrigin::Erased;
    }
    const ImportOutcome outcome = motorola ? ImportMotorolaText(*text, map, c.FirmwareImage)
                                           : ImportIntelHexText(*text, map, c.FirmwareImage);
    c.LastImport = outcome;
    c.ImportedBytes = outcome.ok ? outcome.total : 0;
    // A record that ran past ROM end grew the image: its range says so, and the update refuses it.
    c.FirmwareLayout = {map.romStart, c.FirmwareImage.size()};
    if (outcome.rangeError)
        host.ShowMessage(TFlashWrRXCont::tr("データが、範囲外です！！"), Host::MessageKind::Plain);
    if (!outcome.ok) {
        c.ImagePresent = false;
        c.ImageFileWithoutData = false;
        c.FirmwareOrigin = ImageOrigin::Erased;
        return 0;
    }
    c.ImagePresent = true;
    c.ImageFileWithoutData = outcome.totalBelowTop == 0;
    // A file without data changed nothing: the image is still what it was built on.
    c.FirmwareOrigin = outcome.total > 0 ? ImageOrigin::File : c.LastImportBase;
    if (outcome.total > 0)
        c.AddLog(TFlashWrRXCont::tr("プログラムデータ読み込み終了[%1Bytes]").arg(outcome.total), false);
    return 1;
}

int TFlashWrRXCont::ImportIntelHex(const QString& path, QString* readError) {
    return RunImport(*this, path, readError, ImageFileKind::IntelHex, host_, map_);
}

int TFlashWrRXCont::ImportMotorola(const QString& path, QString* readError) {
    return RunImport(*this, path, readError, ImageFileKind::Motorola, host_, map_);
}
