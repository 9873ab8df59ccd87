#include "writer/image/image_import.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <array>
#include <span>

#include "writer/image/regular_file.h"

namespace {

constexpr uint32_t kIgnoredWindowMask = 0xFFF00;  // records with bits 8-19 all set are skipped silently

using Failure = ImportOutcome::Failure;

enum class Placement { Written, Ignored, OutOfRange };

// Notes why the import fails; true when this is the line to name: the first one, or the one out of range
// (it stopped the import, and the message box spoke of it). The caller then adds what the line held.
bool NoteFailure(ImportOutcome& outcome, Failure failure, int line) {
    outcome.ok = false;
    if (outcome.failure != Failure::None && failure != Failure::OutOfRange) return false;
    const ImportOutcome blank;  // nothing of an earlier line's details may stay
    outcome.failure = failure;
    outcome.failureLine = line;
    outcome.failureAddress = blank.failureAddress;
    outcome.failureColumn = blank.failureColumn;
    outcome.failureCharacter = blank.failureCharacter;
    outcome.failureExpected = blank.failureExpected;
    outcome.failureFound = blank.failureFound;
    outcome.failureType = blank.failureType;
    return true;
}

// The range rule: only the start address is tested; a record running past ROM end extends the image.
Placement PlaceRecord(uint32_t address, std::span<const uint8_t> data, const TargetMap& map,
                      std::vector<uint8_t>& image, ImportOutcome& outcome, int line) {
    if (address >= map.romStart && address <= map.romEnd) {
        const size_t offset = address - map.romStart;
        if (image.size() < offset + data.size()) image.resize(offset + data.size(), 0xFF);
        std::copy(data.begin(), data.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
        outcome.total += data.size();
        // The update never writes above the CRC end: bytes there do not make a file worth writing.
        if (address <= map.crcEnd)
            outcome.totalBelowTop += std::min<uint64_t>(data.size(), uint64_t{map.crcEnd} - address + 1);
        return Placement::Written;
    }
    if ((address & kIgnoredWindowMask) == kIgnoredWindowMask) return Placement::Ignored;
    if (NoteFailure(outcome, Failure::OutOfRange, line)) outcome.failureAddress = address;
    outcome.rangeError = true;
    return Placement::OutOfRange;
}

// A byte-order mark says how the text is written; without one, records are ASCII: a character per byte.
QString Decode(const QByteArray& bytes) {
    if (const auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decode(*encoding);
        QString text = decode(bytes);
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        return text;
    }
    return QString::fromLatin1(bytes);
}

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

}  // namespace

uint32_t HexFieldValue(QStringView line, int position, int length) {
    // Only positions inside the line count, so the loop stays within the line whatever the field says
    // (a huge length used to spin for seconds, and position + length could overflow).
    const int64_t first = std::max<int64_t>(position, 1);
    const int64_t last = std::min<int64_t>(int64_t{position} + length - 1, line.size());
    uint32_t value = 0;
    for (int64_t i = first; i <= last; ++i)
        value =
            value * 16 + static_cast<uint32_t>(std::max(HexDigit(line[static_cast<qsizetype>(i - 1)]), 0));
    return value;
}

namespace {

// The lines of a list, one after the other.
class ListLines {
  public:
    explicit ListLines(const QStringList& lines) : lines_(lines) {}
    bool operator()(QStringView* line) {
        if (at_ >= lines_.size()) return false;
        *line = lines_[at_++];
        return true;
    }

  private:
    const QStringList& lines_;
    qsizetype at_ = 0;
};

// The lines of a file's text, taken in place: a file of nothing but line breaks costs no memory per line.
// Breaks are CR, LF or CR LF; a break at the very end ends the last line.
class TextLines {
  public:
    explicit TextLines(QStringView text) : text_(text) {}
    bool operator()(QStringView* line) {
        if (at_ >= text_.size()) return false;
        qsizetype end = at_;
        while (end < text_.size() && text_[end] != QLatin1Char('\n') && text_[end] != QLatin1Char('\r'))
            ++end;
        *line = text_.sliced(at_, end - at_);
        at_ = end;
        if (at_ < text_.size()) {
            const bool crlf = text_[at_] == QLatin1Char('\r') && at_ + 1 < text_.size() &&
                              text_[at_ + 1] == QLatin1Char('\n');
            at_ += crlf ? 2 : 1;
        }
        return true;
    }

  private:
    QStringView text_;
    qsizetype at_ = 0;
};

// How a format lays out a record line: its mark, where the byte count stands, how many characters a
// record has besides the two per counted byte, and what the sum of its bytes must be.
struct RecordLayout {
    char16_t mark;        // the line's first character
    bool typeDigit;       // a type digit 0-9 follows the mark (Motorola)
    int countPosition;    // 1-based; hex digits from here to the end of the line
    int fixedCharacters;  // the line has fixedCharacters + 2 * count characters
    uint32_t byteSum;     // the sum of every byte from the count on, modulo 256
};

// Intel ':' cc aaaa tt dd.. ss: the count covers the data only, the bytes sum to 0.
constexpr RecordLayout kIntelLayout{u':', false, 2, 11, 0x00};
// Motorola 'S' t cc aa.. dd.. ss: the count covers address, data and checksum, the bytes sum to 0xFF.
constexpr RecordLayout kMotorolaLayout{u'S', true, 3, 4, 0xFF};

// Editors and some tools leave blanks at the end of a line; they are no part of a record.
QStringView WithoutTrailingBlanks(QStringView line) {
    while (!line.isEmpty() && (line.back() == QLatin1Char(' ') || line.back() == QLatin1Char('\t')))
        line.chop(1);
    return line;
}

// One record's bytes from its count to its checksum, decoded once: at most an Intel record's 255 data
// bytes with its count, offset, type and checksum.
struct RecordBytes {
    std::array<uint8_t, 5 + 255> bytes{};
    int size = 0;
    uint8_t operator[](int i) const { return bytes[static_cast<size_t>(i)]; }
    uint32_t Sum() const {
        uint32_t sum = 0;
        for (int i = 0; i < size; ++i) sum += bytes[static_cast<size_t>(i)];
        return sum % 256;
    }
};

// True when the line holds one whole record, then in *record: hex digits only after the mark, and
// exactly the characters its count asks for. A cut line is refused here instead of reading its missing
// digits as 0.
bool ReadWholeRecord(QStringView line, const RecordLayout& layout, ImportOutcome& outcome, int number,
                     RecordBytes* record) {
    const qsizetype first = layout.countPosition - 1;
    for (qsizetype i = first; i < line.size(); ++i) {
        if (HexDigit(line[i]) >= 0) continue;
        if (NoteFailure(outcome, Failure::NotHexDigit, number)) {
            outcome.failureColumn = static_cast<int>(i + 1);
            outcome.failureCharacter = line[i].unicode();
        }
        return false;
    }
    const qsizetype found = line.size();
    const bool countRead = found >= layout.countPosition + 1;
    const uint32_t expected =
        countRead ? layout.fixedCharacters + 2 * HexFieldValue(line, layout.countPosition, 2) : 0;
    if (!countRead || found != static_cast<qsizetype>(expected)) {
        if (NoteFailure(outcome, Failure::LengthMismatch, number)) {
            outcome.failureExpected = expected;
            outcome.failureFound = static_cast<uint32_t>(found);
        }
        return false;
    }
    // The length fits the count, so the digits pair up and fit the buffer.
    record->size = static_cast<int>((found - first) / 2);
    for (int k = 0; k < record->size; ++k) {
        const qsizetype at = first + 2 * k;
        record->bytes[static_cast<size_t>(k)] =
            static_cast<uint8_t>(HexDigit(line[at]) * 16 + HexDigit(line[at + 1]));
    }
    return true;
}

void NoteCountForType(ImportOutcome& outcome, int number, uint32_t type, uint32_t count) {
    if (!NoteFailure(outcome, Failure::CountForType, number)) return;
    outcome.failureType = type;
    outcome.failureFound = count;
}

// What a record tells the reading: go on; the data records so far are all there (a record count that
// matches: srec_cat ends a file without a start address so); the file's end record was read; or stop (a
// range error).
enum class Next { Go, Counted, End, Stop };

// What both formats share: blank lines, the end record and what may follow it, the record's mark, digits
// and length. `record(bytes, type, number, sumOk)` handles one whole record (`type`: Motorola's digit). The
// file is whole when its end record came, or when its last record is a record count that matches.
template <typename NextLine, typename Record>
void ReadRecords(NextLine next, const RecordLayout& layout, ImportOutcome& outcome, Record record) {
    int number = 0;
    int lastRecord = 0;
    bool ended = false;
    bool counted = false;
    QStringView raw;
    while (next(&raw)) {
        ++number;
        const QStringView line = WithoutTrailingBlanks(raw);
        if (line.isEmpty()) continue;
        lastRecord = number;
        if (ended) {
            NoteFailure(outcome, Failure::RecordAfterEnd, number);
            continue;
        }
        const bool marked = line.front() == QChar(layout.mark) &&
                            (!layout.typeDigit || (line.size() >= 2 && line[1] >= QLatin1Char('0') &&
                                                   line[1] <= QLatin1Char('9')));
        if (!marked) {
            NoteFailure(outcome, Failure::NoRecordMark, number);
            continue;
        }
        RecordBytes bytes;
        if (!ReadWholeRecord(line, layout, outcome, number, &bytes)) continue;
        const int type = layout.typeDigit ? line[1].unicode() - '0' : 0;
        const Next then = record(bytes, type, number, bytes.Sum() == layout.byteSum);
        if (then == Next::Stop) return;
        ended = then == Next::End;
        counted = then == Next::Counted;
    }
    // A file cut short at a line break is whole up to its last line: only the missing end tells.
    if (!ended && !counted) NoteFailure(outcome, Failure::NoEndRecord, lastRecord);
}

template <typename NextLine>
ImportOutcome IntelHex(NextLine next, const TargetMap& map, std::vector<uint8_t>& image) {
    ImportOutcome outcome;
    outcome.format = ImageFileKind::IntelHex;
    uint32_t base = 0;
    ReadRecords(next, kIntelLayout, outcome, [&](const RecordBytes& record, int, int number, bool sumOk) {
        const uint32_t count = record[0];
        const uint32_t offset = uint32_t{record[1]} << 8 | record[2];
        const uint32_t type = record[3];
        // The records whose layout the reading relies on: an end record holds nothing, a base record
        // its two bytes.
        const bool base02or04 = type == 0x02 || type == 0x04;
        if ((type == 0x01 && count != 0) || (base02or04 && count != 2)) {
            NoteCountForType(outcome, number, type, count);
            return type == 0x01 ? Next::End : Next::Go;
        }
        if (!sumOk) {
            NoteFailure(outcome, Failure::BadChecksum, number);
            return type == 0x01 ? Next::End : Next::Go;
        }
        if (type == 0x01) return Next::End;
        if (base02or04) {
            const uint32_t value = uint32_t{record[4]} << 8 | record[5];
            base = type == 0x02 ? value * 16 : value << 16;
            return Next::Go;
        }
        if (type != 0x00) return Next::Go;  // start addresses (03, 05) mean nothing to the ROM
        const std::span<const uint8_t> data(record.bytes.data() + 4, count);
        return PlaceRecord(base + offset, data, map, image, outcome, number) == Placement::OutOfRange
                   ? Next::Stop
                   : Next::Go;
    });
    if (!outcome.ok) std::fill(image.begin(), image.end(), 0x00);
    return outcome;
}

// The S-record types: the address bytes of each (S4 has none defined) and whether its count is exact.
struct SRecordType {
    int addressBytes;
    bool exactCount;  // S5-S9 hold their address (or record count) and checksum only
};
constexpr SRecordType kSRecordTypes[10] = {{2, false}, {2, false}, {3, false}, {4, false}, {0, false},
                                           {2, true},  {3, true},  {4, true},  {3, true},  {2, true}};

template <typename NextLine>
ImportOutcome Motorola(NextLine next, const TargetMap& map, std::vector<uint8_t>& image) {
    ImportOutcome outcome;
    outcome.format = ImageFileKind::Motorola;
    image.assign(map.RomBytes(), 0xFF);
    uint32_t topByte = 0;
    uint32_t dataRecords = 0;  // S1, S2 and S3: what an S5/S6 record counts
    ReadRecords(
        next, kMotorolaLayout, outcome, [&](const RecordBytes& record, int type, int number, bool sumOk) {
            const uint32_t count = record[0];
            const SRecordType& shape = kSRecordTypes[type];
            const uint32_t fixed = static_cast<uint32_t>(shape.addressBytes) + 1;  // and the checksum
            const bool end = type >= 7;
            if (type >= 1 && type <= 3) ++dataRecords;
            if (shape.exactCount ? count != fixed : count < fixed) {
                NoteCountForType(outcome, number, static_cast<uint32_t>(type), count);
                return end ? Next::End : Next::Go;
            }
            uint32_t address = 0;
            for (int k = 1; k <= shape.addressBytes; ++k) address = (address << 8) | record[k];
            // An S2 record's address has no top byte of its own: the latest S3 record's, even one whose
            // checksum fails.
            if (type == 3) topByte = address >> 24;
            if (!sumOk) {
                NoteFailure(outcome, Failure::BadChecksum, number);
                return end ? Next::End : Next::Go;
            }
            if (end) return Next::End;
            if (type == 5 || type == 6) {
                if (address == dataRecords) return Next::Counted;
                if (NoteFailure(outcome, Failure::WrongRecordCount, number)) {
                    outcome.failureType = static_cast<uint32_t>(type);
                    outcome.failureExpected = address;
                    outcome.failureFound = dataRecords;
                }
                return Next::Go;
            }
            if (type != 2 && type != 3) return Next::Go;  // the header, S1 (below every ROM), S4
            if (type == 2) address |= topByte << 24;
            const std::span<const uint8_t> data(record.bytes.data() + 1 + shape.addressBytes, count - fixed);
            return PlaceRecord(address, data, map, image, outcome, number) == Placement::OutOfRange
                       ? Next::Stop
                       : Next::Go;
        });
    if (!outcome.ok) std::fill(image.begin(), image.end(), 0xFF);
    return outcome;
}

}  // namespace

ImportOutcome ImportIntelHexLines(const QStringList& lines, const TargetMap& map,
                                  std::vector<uint8_t>& image) {
    return IntelHex(ListLines(lines), map, image);
}

ImportOutcome ImportIntelHexText(QStringView text, const TargetMap& map, std::vector<uint8_t>& image) {
    return IntelHex(TextLines(text), map, image);
}

ImportOutcome ImportMotorolaLines(const QStringList& lines, const TargetMap& map,
                                  std::vector<uint8_t>& image) {
    return Motorola(ListLines(lines), map, image);
}

ImportOutcome ImportMotorolaText(QStringView text, const TargetMap& map, std::vector<uint8_t>& image) {
    return Motorola(TextLines(text), map, image);
}

std::optional<QString> ReadImportText(const QString& path, QString* error) {
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kImageFileMaxBytes, error);
    if (!bytes) return std::nullopt;
    return Decode(*bytes);
}

ImageFileKind ImageFileKindOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return ImageFileKind::Unknown;
    const QString extension = name.mid(dot).toUpper();
    for (const ImageFileExtension& known : kImageFileExtensions)
        if (extension == QLatin1String(known.extension)) return known.kind;
    return ImageFileKind::Unknown;
}
