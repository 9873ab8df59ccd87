#include "writer/image/image_checks.h"

#include <QCoreApplication>
#include <algorithm>

#include "writer/erase_plan.h"
#include "writer/image/image_facts.h"
#include "writer/image/regular_file.h"

namespace {

QString Hex8(uint64_t value) {
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

// "FFFC0000-FFFFFFFF"; an image grown past ROM end shows its real end.
QString RangeText(uint32_t start, uint64_t bytes) {
    return Hex8(start) + QLatin1Char('-') + Hex8(uint64_t{start} + std::max<uint64_t>(bytes, 1) - 1);
}

uint64_t BytesBelowProtectedTop(const TargetMap& map) {
    return map.crcEnd >= map.romStart ? uint64_t{map.crcEnd} - map.romStart + 1 : 0;
}

}  // namespace

ImageLayout LayoutOf(const TargetMap& map) {
    return {map.romStart, map.RomBytes()};
}

bool LayoutFitsMap(const ImageLayout& layout, size_t imageBytes, const TargetMap& map) {
    return layout == LayoutOf(map) && imageBytes == map.RomBytes();
}

bool HasDataBelowProtectedTop(std::span<const uint8_t> image, const TargetMap& map) {
    const std::span<const uint8_t> written = WrittenPart(image, map);
    return std::any_of(written.begin(), written.end(), [](uint8_t b) { return b != 0xFF; });
}

ImageRefusal CheckImageForUpdate(bool present, const ImageLayout& layout, std::span<const uint8_t> image,
                                 const TargetMap& map, bool fileWithoutData) {
    if (!present) return ImageRefusal::NoImage;
    // The rest of the image (the built-in firmware under an Intel file) would go out under the file's name.
    if (fileWithoutData) return ImageRefusal::NoFileData;
    if (!LayoutFitsMap(layout, image.size(), map)) return ImageRefusal::WrongRange;
    // Erasing for an image with nothing to write leaves the module in its boot program without firmware.
    if (!HasDataBelowProtectedTop(image, map)) return ImageRefusal::Blank;
    return ImageRefusal::None;
}

ImageRefusal CheckErasePlanForUpdate(const ErasePlan& plan, std::span<const uint8_t> image,
                                     const TargetMap& map) {
    const std::optional<EraseSeries> series = PlanErase(plan, map);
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
        case ImageRefusal::NoFileData:
            return NoFileDataLogLine();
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
        case ImageRefusal::NoFileData:
            return NoFileDataReason(map);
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
        case ImageRefusal::NoFileData:
            return NoFileDataToken();
        case ImageRefusal::Blank:
            return QStringLiteral("image-blank");
        case ImageRefusal::RomNotMapped:
            return QStringLiteral("rom-size-unmapped");
        case ImageRefusal::ErasePlanGap:
            return QStringLiteral("erase-plan-gap");
    }
    return {};
}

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

QString NoFileDataReason(const TargetMap& map) {
    return QStringLiteral(
               "the file holds no data for %1, the part of the ROM an update writes (the top 16 KB above "
               "it are never written)")
        .arg(RangeText(map.romStart, BytesBelowProtectedTop(map)));
}

QString NoFileDataReason(const TargetMap& map, ImageOrigin base) {
    const QString instead = base == ImageOrigin::Erased
                                ? QStringLiteral("erase the module and write nothing")
                                : QStringLiteral("write the %1 image instead").arg(ImageBaseName(base));
    return NoFileDataReason(map) + QStringLiteral(": the update would %1").arg(instead);
}

QString NoFileDataToken() {
    return QStringLiteral("image-no-data");
}

QString ImportSummaryLine(uint64_t bytesFromFile, ImageOrigin base) {
    // Whole sentences per origin, so that each language words the rest of the image its own way.
    if (bytesFromFile == 0) {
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

namespace {

// The end record the format asks for, as the texts name it.
QString EndRecordText(ImageFileKind format) {
    return format == ImageFileKind::Motorola ? QStringLiteral("S7/S8/S9") : QStringLiteral(":00000001FF");
}

// A record type as the texts name it: "S5" or "02".
QString RecordTypeText(const ImportOutcome& outcome) {
    if (outcome.format == ImageFileKind::Motorola) return QStringLiteral("S%1").arg(outcome.failureType);
    return QStringLiteral("%1").arg(outcome.failureType, 2, 16, QLatin1Char('0')).toUpper();
}

// The character a digit should have been: itself when it can be shown, else its code.
QString CharacterText(char16_t character) {
    if (character > 0x20 && character < 0x7F) return QLatin1Char('\'') + QChar(character) + QLatin1Char('\'');
    return QStringLiteral("U+%1").arg(static_cast<unsigned>(character), 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

QString ImportFailureLogLine(const ImportOutcome& outcome, const TargetMap& map) {
    const bool motorola = outcome.format == ImageFileKind::Motorola;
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
        case ImportOutcome::Failure::NoEndRecord:
            if (outcome.failureLine == 0)
                return QCoreApplication::translate(
                           "ImageChecks", "ファイルにレコードがありません(終了レコード %1 もありません)")
                    .arg(EndRecordText(outcome.format));
            return QCoreApplication::translate(
                       "ImageChecks", "%1行目でファイルが終わっています。終了レコード(%2)がありません")
                .arg(outcome.failureLine)
                .arg(EndRecordText(outcome.format));
        case ImportOutcome::Failure::RecordAfterEnd:
            return QCoreApplication::translate("ImageChecks", "%1行目: 終了レコードの後にレコードがあります")
                .arg(outcome.failureLine);
        case ImportOutcome::Failure::NoRecordMark:
            if (motorola)
                return QCoreApplication::translate("ImageChecks",
                                                   "%1行目: 行が S とレコードタイプ(0～9)で始まっていません")
                    .arg(outcome.failureLine);
            return QCoreApplication::translate("ImageChecks", "%1行目: 行が : で始まっていません")
                .arg(outcome.failureLine);
        case ImportOutcome::Failure::NotHexDigit:
            return QCoreApplication::translate("ImageChecks", "%1行目%2文字目: %3 は16進数字ではありません")
                .arg(outcome.failureLine)
                .arg(outcome.failureColumn)
                .arg(CharacterText(outcome.failureCharacter));
        case ImportOutcome::Failure::LengthMismatch:
            if (outcome.failureExpected == 0)
                return QCoreApplication::translate("ImageChecks", "%1行目: バイト数の前で行が切れています")
                    .arg(outcome.failureLine);
            return QCoreApplication::translate(
                       "ImageChecks",
                       "%1行目: バイト数では%2文字のはずが%3文字です(行が切れているか、つながっています)")
                .arg(outcome.failureLine)
                .arg(outcome.failureExpected)
                .arg(outcome.failureFound);
        case ImportOutcome::Failure::CountForType:
            return QCoreApplication::translate("ImageChecks",
                                               "%1行目: バイト数 %2 はレコードタイプ %3 に合いません")
                .arg(outcome.failureLine)
                .arg(outcome.failureFound)
                .arg(RecordTypeText(outcome));
        case ImportOutcome::Failure::WrongRecordCount:
            return QCoreApplication::translate(
                       "ImageChecks", "%1行目: レコード数は%2ですが、その前のデータレコードは%3個です")
                .arg(outcome.failureLine)
                .arg(outcome.failureExpected)
                .arg(outcome.failureFound);
    }
    return {};
}

QString ImportFailureReason(const ImportOutcome& outcome, const TargetMap& map) {
    const QString line = QStringLiteral("line %1: ").arg(outcome.failureLine);
    switch (outcome.failure) {
        case ImportOutcome::Failure::None:
            break;
        case ImportOutcome::Failure::BadChecksum:
            return line + QStringLiteral("bad checksum");
        case ImportOutcome::Failure::OutOfRange:
            return line + QStringLiteral("address %1 is outside the ROM range %2")
                              .arg(Hex8(outcome.failureAddress), RangeText(map.romStart, map.RomBytes()));
        case ImportOutcome::Failure::NoEndRecord:
            if (outcome.failureLine == 0)
                return QStringLiteral("the file holds no record, not even the end record (%1)")
                    .arg(EndRecordText(outcome.format));
            return line + QStringLiteral("the file ends here without its end record (%1): it is cut short")
                              .arg(EndRecordText(outcome.format));
        case ImportOutcome::Failure::RecordAfterEnd:
            return line + QStringLiteral("a record after the end record");
        case ImportOutcome::Failure::NoRecordMark:
            return line + (outcome.format == ImageFileKind::Motorola
                               ? QStringLiteral("the line does not start with S and a record type 0-9")
                               : QStringLiteral("the line does not start with ':'"));
        case ImportOutcome::Failure::NotHexDigit:
            return line + QStringLiteral("character %1 (%2) is not a hexadecimal digit")
                              .arg(outcome.failureColumn)
                              .arg(CharacterText(outcome.failureCharacter));
        case ImportOutcome::Failure::LengthMismatch:
            if (outcome.failureExpected == 0)
                return line + QStringLiteral("the line ends before its byte count");
            return line + QStringLiteral(
                              "the byte count makes %1 characters but the line has %2 (a cut or joined "
                              "line)")
                              .arg(outcome.failureExpected)
                              .arg(outcome.failureFound);
        case ImportOutcome::Failure::CountForType:
            return line + QStringLiteral("a byte count of %1 does not fit record type %2")
                              .arg(outcome.failureFound)
                              .arg(RecordTypeText(outcome));
        case ImportOutcome::Failure::WrongRecordCount:
            return line + QStringLiteral("the record count is %1; the data records before it number %2")
                              .arg(outcome.failureExpected)
                              .arg(outcome.failureFound);
    }
    return {};
}

QString ImageFileProblem(const QString& path) {
    if (ImageFileKindOf(path) == ImageFileKind::Unknown)
        return QStringLiteral(
            "not an image file: the name must end in .HEX (Intel HEX) or .MOT (Motorola "
            "S-records)");
    return RegularFileProblem(path, kImageFileMaxBytes);
}

QString UnknownImageTypeLogLine() {
    return QCoreApplication::translate("ImageChecks", "読み込めるのは .HEX と .MOT のファイルだけです");
}
