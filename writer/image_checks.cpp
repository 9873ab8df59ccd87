#include "writer/image_checks.h"

#include <QCoreApplication>
#include <algorithm>

#include "writer/erase_plan.h"
#include "writer/regular_file.h"

namespace {

// The width of 8 is a minimum: an end past the 32-bit space shows nine digits, such as 100000000,
// not a wrapped address.
QString Hex8(uint64_t value) {
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

// "FFFC0000-FFFFFFFF"; an image grown past ROM end shows its real end.
QString RangeText(uint32_t start, uint64_t bytes) {
    // The end is inclusive and computed in 64 bits: FFFC0000 with 0x40000 bytes ends at FFFFFFFF.
    // A length of 0 counts as 1, so the text shows the start twice instead of an end below the
    // start.
    return Hex8(start) + QLatin1Char('-') + Hex8(uint64_t{start} + std::max<uint64_t>(bytes, 1) - 1);
}

uint64_t BytesBelowProtectedTop(const TargetMap& map) {
    // crcEnd is itself counted, hence the + 1: FFFC0000 to FFFFBFFF gives 0x3C000 bytes. An end
    // below romStart gives 0, where the unsigned subtraction would wrap to a huge length.
    return map.crcEnd >= map.romStart ? uint64_t{map.crcEnd} - map.romStart + 1 : 0;
}

}  // namespace

ImageLayout LayoutOf(const TargetMap& map) {
    return {map.romStart, map.RomBytes()};
}

// Compares the buffer's real size as well as the layout, since a matching layout does not prove
// that the image holds that many bytes.
bool LayoutFitsMap(const ImageLayout& layout, size_t imageBytes, const TargetMap& map) {
    return layout == LayoutOf(map) && imageBytes == map.RomBytes();
}

bool HasDataBelowProtectedTop(std::span<const uint8_t> image, const TargetMap& map) {
    const size_t covered = static_cast<size_t>(std::min<uint64_t>(BytesBelowProtectedTop(map), image.size()));
    return std::any_of(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(covered),
                       [](uint8_t b) { return b != 0xFF; });
}

ImageRefusal CheckImageForUpdate(bool present, const ImageLayout& layout, std::span<const uint8_t> image,
                                 const TargetMap& map) {
    if (!present) return ImageRefusal::NoImage;
    if (!LayoutFitsMap(layout, image.size(), map)) return ImageRefusal::WrongRange;
    // Erasing for an image with nothing to write leaves the module in its boot program without firmware.
    if (!HasDataBelowProtectedTop(image, map)) return ImageRefusal::Blank;
    return ImageRefusal::None;
}

// CheckImageForUpdate does not call this, so an image that passes there still needs this test
// against the erase plan.
ImageRefusal CheckErasePlanForUpdate(const ErasePlan& plan, std::span<const uint8_t> image,
                                     const TargetMap& map) {
    const std::optional<EraseSeries> series = PlanErase(plan, map);
    // Without a series there are no blocks to compare pages with, and *series below must not be
    // read.
    if (!series) return ImageRefusal::RomNotMapped;
    if (FirstPageOutsideErase(*series, image, map)) return ImageRefusal::ErasePlanGap;
    return ImageRefusal::None;
}

QString RefusalLogLine(ImageRefusal refusal, const ImageLayout& layout, const TargetMap& map) {
    switch (refusal) {
        case ImageRefusal::None:
            break;
        case ImageRefusal::NoImage:
            return QCoreApplication::translate("ImageChecks",
                                               "ＲＯＭデータがありません。読み込んでから再実行してください");
        case ImageRefusal::WrongRange:
            return QCoreApplication::translate(
                       "ImageChecks",
                       "ＲＯＭデータの範囲(%1)とＲＯＭサイズの設定(%2)が一致しません。"
                       "ＲＯＭデータを読み込み直してから再実行してください")
                .arg(RangeText(layout.romStart, layout.bytes), RangeText(map.romStart, map.RomBytes()));
        case ImageRefusal::Blank:
            return QCoreApplication::translate("ImageChecks",
                                               "ＲＯＭデータに書き込むデータがありません(%1が全てFFh)。"
                                               "ＲＯＭデータを確認してから再実行してください")
                .arg(RangeText(map.romStart, BytesBelowProtectedTop(map)));
        case ImageRefusal::RomNotMapped:
            return QCoreApplication::translate(
                       "ImageChecks",
                       "ＲＯＭサイズの設定(%1)はこのＣＰＵの消去ブロックに合いません。"
                       "ＣＰＵとＲＯＭサイズの設定を確認してから再実行してください")
                .arg(RangeText(map.romStart, map.RomBytes()));
        case ImageRefusal::ErasePlanGap:
            return QCoreApplication::translate("ImageChecks",
                                               "書き込むページが消去する範囲の外にあります(%1)。"
                                               "書き込みを中止しました")
                .arg(RangeText(map.romStart, map.RomBytes()));
    }
    return {};
}

QString RefusalReason(ImageRefusal refusal, const ImageLayout& layout, const TargetMap& map) {
    switch (refusal) {
        case ImageRefusal::None:
            break;
        case ImageRefusal::NoImage:
            return QStringLiteral("no firmware image to write");
        case ImageRefusal::WrongRange:
            return QStringLiteral(
                       "the image is laid out for %1 but the ROM size gives %2: its pages would land "
                       "at the wrong addresses")
                .arg(RangeText(layout.romStart, layout.bytes), RangeText(map.romStart, map.RomBytes()));
        case ImageRefusal::Blank:
            return QStringLiteral(
                       "the image has nothing to write (every byte of %1 is FF): the update would "
                       "erase the module and leave it without firmware")
                .arg(RangeText(map.romStart, BytesBelowProtectedTop(map)));
        case ImageRefusal::RomNotMapped:
            return QStringLiteral(
                       "the ROM size gives %1, which the CPU's erase blocks do not cover exactly (a ROM size "
                       "this CPU does not come with): erasing it would leave the module half erased")
                .arg(RangeText(map.romStart, map.RomBytes()));
        case ImageRefusal::ErasePlanGap:
            return QStringLiteral("a page to be written in %1 lies outside the blocks the erase plan clears")
                .arg(RangeText(map.romStart, map.RomBytes()));
    }
    return {};
}

QString RefusalToken(ImageRefusal refusal) {
    switch (refusal) {
        case ImageRefusal::None:
            break;
        case ImageRefusal::NoImage:
            return QStringLiteral("no-image");
        case ImageRefusal::WrongRange:
            return QStringLiteral("image-range");
        case ImageRefusal::Blank:
            return QStringLiteral("image-blank");
        case ImageRefusal::RomNotMapped:
            return QStringLiteral("rom-size-unmapped");
        case ImageRefusal::ErasePlanGap:
            return QStringLiteral("erase-plan-gap");
    }
    return {};
}

// The result also completes a sentence in NoFileDataReason, so it has to read well before the word
// "image".
QString ImageBaseName(ImageOrigin base) {
    switch (base) {
        case ImageOrigin::Embedded:
            return QStringLiteral("embedded");
        case ImageOrigin::File:
            return QStringLiteral("previous file");
        case ImageOrigin::Erased:
            break;
    }
    return QStringLiteral("erased");
}

QString NoFileDataLogLine() {
    return QCoreApplication::translate(
        "ImageChecks", "ファイルに書き込むデータがありません。ファイルを確認してから再実行してください");
}

QString NoFileDataReason(const TargetMap& map, ImageOrigin base) {
    const QString instead = base == ImageOrigin::Erased
                                ? QStringLiteral("erase the module and write nothing")
                                : QStringLiteral("write the %1 image instead").arg(ImageBaseName(base));
    return QStringLiteral("the file holds no data for the ROM range %1: the update would %2")
        .arg(RangeText(map.romStart, map.RomBytes()), instead);
}

QString NoFileDataToken() {
    return QStringLiteral("image-no-data");
}

QString ImportSummaryLine(uint64_t bytesFromFile, ImageOrigin base) {
    // Whole sentences per origin, so that each language words the rest of the image its own way.
    if (bytesFromFile == 0) {
        // Erased leaves this switch through break and reaches the return below it, so a file that
        // gave no bytes never gets a sentence with a count.
        switch (base) {
            case ImageOrigin::Embedded:
                return QCoreApplication::translate(
                    "ImageChecks",
                    "ファイルにデータがありません。ＲＯＭデータは全て組み込みのＲＯＭデータです");
            case ImageOrigin::File:
                return QCoreApplication::translate(
                    "ImageChecks",
                    "ファイルにデータがありません。ＲＯＭデータは全て前に読み込んだファイルのデータです");
            case ImageOrigin::Erased:
                break;
        }
        return QCoreApplication::translate(
            "ImageChecks", "ファイルにデータがありません。ＲＯＭデータは全て消去状態(FFh)です");
    }
    switch (base) {
        case ImageOrigin::Embedded:
            return QCoreApplication::translate(
                       "ImageChecks", "ファイルから%1バイト読み込みました。残りは組み込みのＲＯＭデータです")
                .arg(bytesFromFile);
        case ImageOrigin::File:
            return QCoreApplication::translate(
                       "ImageChecks",
                       "ファイルから%1バイト読み込みました。残りは前に読み込んだファイルのデータです")
                .arg(bytesFromFile);
        case ImageOrigin::Erased:
            break;
    }
    return QCoreApplication::translate("ImageChecks",
                                       "ファイルから%1バイト読み込みました。残りは消去状態(FFh)です")
        .arg(bytesFromFile);
}

QString ImportFailureLogLine(const ImportOutcome& outcome, const TargetMap& map) {
    switch (outcome.failure) {
        case ImportOutcome::Failure::None:
            break;
        case ImportOutcome::Failure::BadChecksum:
            return QCoreApplication::translate("ImageChecks", "%1行目: チェックサムが一致しません")
                .arg(outcome.failureLine);
        case ImportOutcome::Failure::OutOfRange:
            return QCoreApplication::translate("ImageChecks",
                                               "%1行目: アドレス %2 がＲＯＭの範囲(%3)の外です")
                .arg(outcome.failureLine)
                .arg(Hex8(outcome.failureAddress), RangeText(map.romStart, map.RomBytes()));
    }
    return {};
}

QString ImportFailureReason(const ImportOutcome& outcome, const TargetMap& map) {
    switch (outcome.failure) {
        case ImportOutcome::Failure::None:
            break;
        case ImportOutcome::Failure::BadChecksum:
            return QStringLiteral("line %1: bad checksum").arg(outcome.failureLine);
        case ImportOutcome::Failure::OutOfRange:
            return QStringLiteral("line %1: address %2 is outside the ROM range %3")
                .arg(outcome.failureLine)
                .arg(Hex8(outcome.failureAddress), RangeText(map.romStart, map.RomBytes()));
    }
    return {};
}

// The kind is judged first, so a path of unknown kind gets the format message whatever else is
// wrong with it. Otherwise the answer of RegularFileProblem, which is given the size limit, is
// passed on unchanged.
QString ImageFileProblem(const QString& path) {
    if (ImageFileKindOf(path) == ImageFileKind::Unknown)
        return QStringLiteral(
            "not an image file: the name must end in .HEX (Intel HEX) or .MOT (Motorola "
            "S-records)");
    return RegularFileProblem(path, kImageFileMaxBytes);
}

// The log's wording for a file of unknown kind. ImageFileProblem has its own English text, so a
// new file format has to be named in both.
QString UnknownImageTypeLogLine() {
    return QCoreApplication::translate("ImageChecks", "読み込めるのは .HEX と .MOT のファイルだけです");
}
