/*
 * Walks the chunks of a RIFF/WAVE file held in memory and copies out the samples of a plain PCM
 * clip. ParseWave steps from chunk to chunk, has ParseFormat check the "fmt " chunk, and returns
 * at the first "data" chunk, whose size must fit that format. Le reads the header numbers without
 * a bounds check, so its callers test the length first.
 */
#include "app/wave_clip.h"

#include <cstdint>

namespace {

constexpr int kPcm = 1;  // WAVE_FORMAT_PCM

uint32_t Le(QByteArrayView bytes, qsizetype at, int size) {
    uint32_t value = 0;
    // Runs from the last byte down, so the first ends up lowest: 44 AC 00 00 gives 0xAC44, 44100.
    // The cast stops bytes above 0x7F from sign-extending.
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

std::optional<WaveFormat> ParseFormat(QByteArrayView chunk) {
    if (chunk.size() < 16 || Le(chunk, 0, 2) != kPcm) return std::nullopt;
    WaveFormat format;
    format.channels = static_cast<int>(Le(chunk, 2, 2));
    const uint32_t rate = Le(chunk, 4, 4);
    const uint32_t byteRate = Le(chunk, 8, 4);
    const uint32_t blockAlign = Le(chunk, 12, 2);
    format.bits = static_cast<int>(Le(chunk, 14, 2));
    if (format.channels < 1 || format.channels > 8) return std::nullopt;
    if (rate < 8000 || rate > 192000) return std::nullopt;
    format.rate = static_cast<int>(rate);
    if (format.bits != 8 && format.bits != 16 && format.bits != 24 && format.bits != 32) return std::nullopt;
    const auto frameBytes = static_cast<uint32_t>(format.FrameBytes());
    // 16-bit stereo at 44100 needs a block of 4 and 176400 bytes a second.
    if (blockAlign != frameBytes || byteRate != rate * frameBytes) return std::nullopt;
    return format;
}

}  // namespace

std::optional<WaveClip> ParseWave(QByteArrayView file) {
    if (file.size() < 12 || file.first(4) != "RIFF" || file.sliced(8, 4) != "WAVE") return std::nullopt;
    // The RIFF size may claim less than the file holds (trailing bytes are not the clip's) but never more.
    const qsizetype riffEnd = 8 + static_cast<qsizetype>(Le(file, 4, 4));
    if (riffEnd > file.size()) return std::nullopt;
    std::optional<WaveFormat> format;
    for (qsizetype at = 12; at + 8 <= riffEnd;) {
        const QByteArrayView id = file.sliced(at, 4);
        const qsizetype size = static_cast<qsizetype>(Le(file, at + 4, 4));
        const qsizetype body = at + 8;
        if (size > riffEnd - body) return std::nullopt;
        const QByteArrayView chunk = file.sliced(body, size);
        if (id == "fmt ") {
            if (format) return std::nullopt;  // two formats: which one is meant?
            format = ParseFormat(chunk);
            if (!format) return std::nullopt;
        } else if (id == "data") {
            if (!format || size == 0 || size % format->FrameBytes() != 0) return std::nullopt;
            return WaveClip{*format, chunk.toByteArray()};
        }
        // An odd size is followed by a pad byte it does not count: 5 bytes of body advance by 6.
        at = body + size + (size & 1);  // chunks start on even offsets
    }
    return std::nullopt;
}
