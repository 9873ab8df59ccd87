// The firmware image held by the controller, its imports and its CRC.
#include "writer/image/firmware_image.h"

#include <QFile>
#include <algorithm>

#include "writer/hex_dump.h"
#include "writer/image/crc16.h"
#include "writer/image/image_facts.h"

namespace {

constexpr const char* kBuiltInImage = ":/vk6/HexData1.bin";

}  // namespace

FirmwareImage::FirmwareImage(const TargetMap& map, Host& host, const WriterLog& log)
    : map_(map), host_(host), log_(log) {}

void FirmwareImage::Reset() {
    state_.bytes.assign(map_.RomBytes(), 0xFF);
    state_.present = false;
    state_.fileWithoutData = false;
    state_.origin = ImageOrigin::Erased;
    state_.layout = LayoutOf(map_);
}

void FirmwareImage::LoadEmbedded(std::span<const uint8_t> resource) {
    if (state_.bytes.size() < resource.size()) state_.bytes.resize(resource.size(), 0xFF);
    std::copy(resource.begin(), resource.end(), state_.bytes.begin());
    state_.present = true;
    state_.fileWithoutData = false;
    state_.origin = ImageOrigin::Embedded;
    // Whatever the map says now: the resource is the ROM from its fixed start.
    state_.layout = {kEmbeddedImageStart, resource.size()};
}

void FirmwareImage::LoadBuiltIn() {
    QFile image(QString::fromLatin1(kBuiltInImage));
    if (!image.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = image.readAll();
    LoadEmbedded(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size()));
}

uint16_t FirmwareImage::Crc() const {
    // ROM start through the CRC end; never past the image, whatever the map says now.
    return Crc16X25(WrittenPart(state_.bytes, map_));
}

QString FirmwareImage::Sha256() const {
    return WrittenPartSha256(state_.bytes, map_);
}

ImageRefusal FirmwareImage::UpdateRefusal(const ErasePlan& erase) const {
    if (!state_.present) return ImageRefusal::NoImage;
    // A ROM size the chip cannot erase is a setting to fix before the image's range is worth a word.
    const ImageRefusal plan = CheckErasePlanForUpdate(erase, state_.bytes, map_);
    if (plan == ImageRefusal::RomNotMapped) return plan;
    const ImageRefusal image =
        CheckImageForUpdate(state_.present, state_.layout, state_.bytes, map_, state_.fileWithoutData);
    return image != ImageRefusal::None ? image : plan;
}

bool FirmwareImage::ImportFile(const QString& path, QString* readError) {
    bool result = false;
    QString error;
    switch (ImageFileKindOf(path)) {
        case ImageFileKind::IntelHex:
            result = ImportIntelHex(path, &error);
            break;
        case ImageFileKind::Motorola:
            result = ImportMotorola(path, &error);
            break;
        case ImageFileKind::Unknown:
            return false;
    }
    if (!error.isEmpty()) {
        if (readError) *readError = error;
        return false;
    }
    log_.Add(QStringLiteral("CRC: ") + HexDigits(Crc(), 4), false);
    return result;
}

bool FirmwareImage::Import(const QString& path, QString* readError, ImageFileKind kind) {
    QString error;
    const auto text = ReadImportText(path, &error);
    if (!text) {
        if (readError) *readError = error;
        return false;
    }
    ImageState& s = state_;
    const bool motorola = kind == ImageFileKind::Motorola;
    if (motorola) {
        s.lastImportBase = ImageOrigin::Erased;  // the parse erases the image first
    } else if (s.present && LayoutFitsMap(s.layout, s.bytes.size(), map_)) {
        s.lastImportBase = s.origin;
    } else {
        // A wiped image (a failed import) or one laid out for another ROM size is nothing to build on.
        s.bytes.assign(map_.RomBytes(), 0xFF);
        s.lastImportBase = ImageOrigin::Erased;
    }
    const ImportOutcome outcome =
        motorola ? ImportMotorolaText(*text, map_, s.bytes) : ImportIntelHexText(*text, map_, s.bytes);
    s.lastImport = outcome;
    s.importedBytes = outcome.ok ? outcome.total : 0;
    // A record that ran past ROM end grew the image: its range says so, and the update refuses it.
    s.layout = {map_.romStart, s.bytes.size()};
    if (outcome.rangeError) host_.ShowMessage(tr("データが、範囲外です！！"), Host::MessageKind::Plain);
    if (!outcome.ok) {
        s.present = false;
        s.fileWithoutData = false;
        s.origin = ImageOrigin::Erased;
        return false;
    }
    s.present = true;
    s.fileWithoutData = outcome.totalBelowTop == 0;
    // A file without data changed nothing: the image is still what it was built on.
    s.origin = outcome.total > 0 ? ImageOrigin::File : s.lastImportBase;
    if (outcome.total > 0) log_.Add(tr("プログラムデータ読み込み終了[%1Bytes]").arg(outcome.total), false);
    return true;
}

bool FirmwareImage::ImportIntelHex(const QString& path, QString* readError) {
    return Import(path, readError, ImageFileKind::IntelHex);
}

bool FirmwareImage::ImportMotorola(const QString& path, QString* readError) {
    return Import(path, readError, ImageFileKind::Motorola);
}
