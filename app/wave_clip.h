// What the window's WAVE clips hold, read from the file's bytes: plain PCM only, as the build writes them.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

struct WaveFormat {
    int channels = 0;
    int rate = 0;  // frames a second
    int bits = 0;  // per sample: 8 (unsigned), 16, 24 or 32 (signed, little-endian)

    int FrameBytes() const { return channels * (bits / 8); }
    bool operator==(const WaveFormat&) const = default;
};

struct WaveClip {
    WaveFormat format;
    QByteArray samples;  // whole frames, interleaved
};

// The clip in the RIFF/WAVE file `file`: its "fmt " chunk (PCM, 1 to 8 channels, 8000 to 192000 frames a
// second, 8/16/24/32 bits, with the block size and byte rate those give) and the "data" chunk after it.
// Anything else is refused: another encoding, a chunk that runs past the end, no samples.
std::optional<WaveClip> ParseWave(QByteArrayView file);
