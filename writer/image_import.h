// Intel HEX and Motorola S-record import into the firmware image, as pure functions over lines.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

#include "writer/target_map.h"

// Hex value of the characters at 1-based positions [position, position + length). Any character that is
// not a hex digit counts as 0 but keeps its place; positions past the end of the line are absent.
uint32_t HexFieldValue(QStringView line, int position, int length);

struct ImportOutcome {
    enum class Failure { None, BadChecksum, OutOfRange };

    bool ok = true;
    uint64_t total = 0;       // data bytes written into the image
    bool rangeError = false;  // a record outside the ROM range stopped the import
    // The record that failed the import (the one out of range, else the first bad checksum): why, its
    // 1-based line, and its address when out of range.
    Failure failure = Failure::None;
    int failureLine = 0;
    uint32_t failureAddress = 0;
};

// Intel HEX: type 00 data (up to 255 bytes a record), type 02 segment base (x 16), type 04 linear base
// (x 65536); the latest base record counts. Bytes no record covers keep their values.
ImportOutcome ImportIntelHexLines(const QStringList& lines, const TargetMap& map,
                                  std::vector<uint8_t>& image);
ImportOutcome ImportIntelHexText(QStringView text, const TargetMap& map, std::vector<uint8_t>& image);
// Motorola S2/S3 records; the image is first sized to the ROM range and filled with 0xFF.
ImportOutcome ImportMotorolaLines(const QStringList& lines, const TargetMap& map,
                                  std::vector<uint8_t>& image);
ImportOutcome ImportMotorolaText(QStringView text, const TargetMap& map, std::vector<uint8_t>& image);

// The *Text forms take a file's whole text and split its lines themselves (CR, LF or CR LF; a break at
// the end ends the last line), without a copy per line.

// The file's text, decoded by its byte-order mark, else byte per character. Only a regular file of at
// most kImageFileMaxBytes is read (regular_file.h).
std::optional<QString> ReadImportText(const QString& path, QString* error);

// ".HEX" / ".MOT" in any case; anything else is not an image file.
enum class ImageFileKind { Unknown, IntelHex, Motorola };
ImageFileKind ImageFileKindOf(const QString& path);
