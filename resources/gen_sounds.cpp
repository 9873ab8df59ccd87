// Writes the two result sounds as 16-bit mono WAVE files: a rising chime for OK, a two-tone alarm for NG.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 22050;

void PutLe(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool WriteWave(const char* path, const std::vector<int16_t>& samples) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    PutLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLe(out, 16, 4);         // fmt chunk size
    PutLe(out, 1, 2);          // PCM
    PutLe(out, 1, 2);          // mono
    PutLe(out, kRate, 4);      // sample rate
    PutLe(out, kRate * 2, 4);  // byte rate
    PutLe(out, 2, 2);          // block align
    PutLe(out, 16, 2);         // bits per sample
    out.write("data", 4);
    PutLe(out, dataBytes, 4);
    for (const int16_t s : samples) PutLe(out, static_cast<uint16_t>(s), 2);
    return static_cast<bool>(out);
}

// Three bell-like notes, each decaying.
std::vector<int16_t> Chime() {
    const double notes[] = {1046.5, 1318.5, 1568.0};
    std::vector<int16_t> samples;
    for (const double f : notes) {
        const int n = kRate * 22 / 100;
        for (int i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double env = std::exp(-6.0 * t);
            const double v = env * (0.6 * std::sin(2 * std::numbers::pi * f * t) +
                                    0.2 * std::sin(2 * std::numbers::pi * 2 * f * t));
            samples.push_back(static_cast<int16_t>(v * 26000));
        }
    }
    return samples;
}

// Alternating low tones, harsh enough to be noticed on a noisy bench.
std::vector<int16_t> Alarm() {
    std::vector<int16_t> samples;
    for (int beep = 0; beep < 6; ++beep) {
        const double f = beep % 2 == 0 ? 660.0 : 440.0;
        const int n = kRate * 15 / 100;
        for (int i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double square = std::sin(2 * std::numbers::pi * f * t) >= 0 ? 1.0 : -1.0;
            const double fade = std::min(1.0, std::min(i, n - i) / 200.0);  // no clicks at the edges
            samples.push_back(static_cast<int16_t>(square * fade * 12000));
        }
    }
    return samples;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vk6gen-sounds OK.wav NG.wav\n");
        return 2;
    }
    if (!WriteWave(argv[1], Chime()) || !WriteWave(argv[2], Alarm())) {
        std::fprintf(stderr, "vk6gen-sounds: cannot write the sound files\n");
        return 1;
    }
    return 0;
}
