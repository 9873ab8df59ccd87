#include "writer/image_import.h"

#include <QFileInfo>
#include <QStringDecoder>

#include "writer/regular_file.h"

namespace {

constexpr uint32_t kIgnoredWindowMask = 0xFFF00;  // records with bits 8-19 all set are skipped silently

enum class Placement { Written, Ignored, OutOfRange };

// The record to name: the one out of range (it stopped the import, and the message box spoke of it), else
// the first bad checksum.
void NoteFailure(ImportOutcome& outcome, ImportOutcome::Failure failure, int line, uint32_t address = 0) {
    outcome.ok = false;
    if (outcome.failure != ImportOutcome::Failure::None && failure != ImportOutcome::Failure::OutOfRange)
        return;
    outcome.failure = failure;
    outcome.failureLine = line;
    outcome.failureAddress = address;
}

// The range rule: only the start address is tested; a record running past ROM end extends the image.
Placement PlaceRecord(uint32_t address, const std::vector<uint8_t>& data, const TargetMap& map,
                      std::vector<uint8_t>& image, ImportOutcome& outcome, int line) {
    if (address >= map.romStart && address <= map.romEnd) {
        const size_t offset = address - map.romStart;
        if (image.size() < offset + data.size()) image.resize(offset + data.size(), 0xFF);
        std::copy(data.begin(), data.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
        outcome.total += data.size();
        return Placement::Written;
    }
    if ((address & kIgnoredWindowMask) == kIgnoredWindowMask) return Placement::Ignored;
    NoteFailure(outcome, ImportOutcome::Failure::OutOfRange, line, address);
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
    return 0;
}

}  // namespace

uint32_t HexFieldValue(QStringView line, int position, int length) {
    // Only positions inside the line count, so the loop stays within the line whatever the field says
    // (a huge length used to spin for seconds, and position + length could overflow).
    const int64_t first = std::max<int64_t>(position, 1);
    const int64_t last = std::min<int64_t>(int64_t{position} + length - 1, line.size());
    uint32_t value = 0;
    for (int64_t i = first; i <= last; ++i)
        value = value * 16 + static_cast<uint32_t>(HexDigit(line[static_cast<qsizetype>(i - 1)]));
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

template <typename NextLine>
ImportOutcome IntelHex(NextLine next, const TargetMap& map, std::vector<uint8_t>& image) {
    ImportOutcome outcome;
    uint32_t base = 0;
    int number = 0;
    QStringView line;
    while (next(&line)) {
        ++number;
        // The count field has two digits: every record the format allows (up to 255 data bytes) is read.
        const uint32_t count = HexFieldValue(line, 2, 2);
        const uint32_t offset = HexFieldValue(line, 4, 4);
        const uint32_t type = HexFieldValue(line, 8, 2);
        uint32_t sum = count + (offset >> 8) + (offset & 0xFF) + type;
        if (type == 0x02 || type == 0x04) {
            const uint32_t value = HexFieldValue(line, 10, 4);
            sum += (value >> 8) + (value & 0xFF);
            if (HexFieldValue(line, 14, 2) != (256 - sum % 256) % 256) {
                NoteFailure(outcome, ImportOutcome::Failure::BadChecksum, number);
                continue;
            }
            base = type == 0x02 ? value * 16 : value << 16;
            continue;
        }
        if (type != 0x00) continue;
        std::vector<uint8_t> data(count);
        for (uint32_t j = 0; j < count; ++j) {
            data[j] = static_cast<uint8_t>(HexFieldValue(line, 10 + 2 * static_cast<int>(j), 2));
            sum += data[j];
        }
        if (HexFieldValue(line, 10 + 2 * static_cast<int>(count), 2) != (256 - sum % 256) % 256) {
            NoteFailure(outcome, ImportOutcome::Failure::BadChecksum, number);
            continue;
        }
        if (PlaceRecord(base + offset, data, map, image, outcome, number) == Placement::OutOfRange) break;
    }
    if (!outcome.ok) std::fill(image.begin(), image.end(), 0x00);
    return outcome;
}

template <typename NextLine>
ImportOutcome Motorola(NextLine next, const TargetMap& map, std::vector<uint8_t>& image) {
    ImportOutcome outcome;
    image.assign(map.RomBytes(), 0xFF);
    uint32_t topByte = 0;
    int number = 0;
    QStringView line;
    while (next(&line)) {
        ++number;
        const bool s2 = line.startsWith(QLatin1String("S2"));
        const bool s3 = line.startsWith(QLatin1String("S3"));
        if (!s2 && !s3) continue;
        const uint32_t count = HexFieldValue(line, 3, 2);
        const int addressBytes = s3 ? 4 : 3;
        uint32_t sum = count;
        uint32_t address = 0;
        for (int k = 0; k < addressBytes; ++k) {
            const uint32_t byte = HexFieldValue(line, 5 + 2 * k, 2);
            sum += byte;
            address = (address << 8) | byte;
        }
        if (s3)
            topByte = address >> 24;
        else
            address |= topByte << 24;
        const int dataLength = static_cast<int>(count) - addressBytes - 1;
        const int dataPosition = 5 + 2 * addressBytes;
        std::vector<uint8_t> data(static_cast<size_t>(std::max(dataLength, 0)));
        for (size_t j = 0; j < data.size(); ++j) {
            data[j] = static_cast<uint8_t>(HexFieldValue(line, dataPosition + 2 * static_cast<int>(j), 2));
            sum += data[j];
        }
        sum += HexFieldValue(line, dataPosition + 2 * static_cast<int>(data.size()), 2);
        if (sum % 256 != 0xFF) {
            NoteFailure(outcome, ImportOutcome::Failure::BadChecksum, number);
            continue;
        }
        if (PlaceRecord(address, data, map, image, outcome, number) == Placement::OutOfRange) break;
    }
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
    if (extension == QLatin1String(".HEX")) return ImageFileKind::IntelHex;
    if (extension == QLatin1String(".MOT")) return ImageFileKind::Motorola;
    return ImageFileKind::Unknown;
}
