// Intel HEX and Motorola S-record import into the firmware image, as pure functions over lines.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

#include "writer/target_map.h"

// ".HEX" / ".MOT" in any case; anything else is not an image file.
enum class ImageFileKind { Unknown, IntelHex, Motorola };
ImageFileKind ImageFileKindOf(const QString& path);

// The name endings of image files (matched in any case) and what each holds; the shell's completion offers
// the files that end so.
struct ImageFileExtension {
    const char* extension;  // upper case, with its dot
    ImageFileKind kind;
};
inline constexpr ImageFileExtension kImageFileExtensions[] = {{".HEX", ImageFileKind::IntelHex},
                                                              {".MOT", ImageFileKind::Motorola}};

// Hex value of the characters at 1-based positions [position, position + length). Any character that is
// not a hex digit counts as 0 but keeps its place; positions past the end of the line are absent. The
// parsers read a record's count with it only after checking that the record holds hex digits only.
uint32_t HexFieldValue(QStringView line, int position, int length);

struct ImportOutcome {
    enum class Failure {
        None,
        BadChecksum,
        OutOfRange,
        NoEndRecord,       // the file ends without its end record: it was cut short
        RecordAfterEnd,    // a record follows the end record
        NoRecordMark,      // a line that does not start with ':' (Intel) or 'S' and a type digit
        NotHexDigit,       // a character that is no hex digit where the record needs one
        LengthMismatch,    // the length field and the line's length disagree: a cut or joined line
        CountForType,      // a byte count the record type cannot have (a base record not of 2 bytes)
        WrongRecordCount,  // an S5/S6 count other than the data records before it
    };

    ImageFileKind format = ImageFileKind::Unknown;
    bool ok = true;
    uint64_t total = 0;          // data bytes written into the image
    uint64_t totalBelowTop = 0;  // of them, at or below the CRC end: what an update writes
    bool rangeError = false;     // a record outside the ROM range stopped the import
    // The first line that failed the import (the one out of range wins: it stopped the import and the
    // message box spoke of it): why, its 1-based line (0: a file without any record), and what it held.
    Failure failure = Failure::None;
    int failureLine = 0;
    uint32_t failureAddress = 0;  // OutOfRange
    int failureColumn = 0;        // NotHexDigit: 1-based, and the character
    char16_t failureCharacter = 0;
    uint32_t failureExpected = 0;  // LengthMismatch: characters the length field asks for (0: the line
                                   // ends before it); WrongRecordCount: the count the record gives
    uint32_t failureFound = 0;     // LengthMismatch: the line's characters; WrongRecordCount: the data
                                   // records before it; CountForType: the byte count
    uint32_t failureType = 0;      // CountForType, WrongRecordCount: the record type (Intel 0x00-0xFF,
                                   // Motorola 0-9)
};

// What both formats ask of a file's lines: every line that is not blank is one whole record; the file
// ends with its end record (Intel type 01; Motorola S7, S8 or S9) and nothing but blank lines follows
// it. A Motorola file may end with its S5/S6 record count instead when that counts every data record of
// the file (srec_cat writes no S7-S9 for an image without a start address). Blanks (spaces, tabs) at the
// end of a line are ignored, so a line of blanks is blank; hex digits may be upper or lower case.

// Intel HEX: type 00 data (up to 255 bytes a record), type 02 segment base (x 16), type 04 linear base
// (x 65536); the latest base record counts; other types are checked and skipped. Bytes no record covers
// keep their values; a failed import fills the image with 0x00.
ImportOutcome ImportIntelHexLines(const QStringList& lines, const TargetMap& map,
                                  std::vector<uint8_t>& image);
ImportOutcome ImportIntelHexText(QStringView text, const TargetMap& map, std::vector<uint8_t>& image);
// Motorola S2/S3 data records (S1 records are checked and skipped); an S5/S6 record, where there is one,
// must count the S1/S2/S3 records before it. The image is first sized to the ROM range and filled with
// 0xFF, and filled with 0xFF again when the import fails.
ImportOutcome ImportMotorolaLines(const QStringList& lines, const TargetMap& map,
                                  std::vector<uint8_t>& image);
ImportOutcome ImportMotorolaText(QStringView text, const TargetMap& map, std::vector<uint8_t>& image);

// The *Text forms take a file's whole text and split its lines themselves (CR, LF or CR LF; a break at
// the end ends the last line), without a copy per line.

// The file's text, decoded by its byte-order mark, else byte per character. Only a regular file of at
// most kImageFileMaxBytes is read (regular_file.h).
std::optional<QString> ReadImportText(const QString& path, QString* error);
