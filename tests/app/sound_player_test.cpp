// The WAVE reader the Linux player trusts, and the player itself on ALSA's null device and on none.
#include "app/sound_player.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cstdint>
#include <memory>

#include "app/wave_clip.h"

namespace {

void PutLe(QByteArray& out, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out.append(static_cast<char>(value >> (8 * i) & 0xFF));
}

struct Fmt {
    uint32_t encoding = 1, channels = 1, rate = 22050, byteRate = 44100, blockAlign = 2, bits = 16;
};

QByteArray Chunk(const char* id, const QByteArray& body) {
    QByteArray chunk(id, 4);
    PutLe(chunk, static_cast<uint32_t>(body.size()), 4);
    chunk += body;
    if (body.size() % 2 != 0) chunk += '\0';
    return chunk;
}

QByteArray FmtBody(const Fmt& f) {
    QByteArray body;
    PutLe(body, f.encoding, 2);
    PutLe(body, f.channels, 2);
    PutLe(body, f.rate, 4);
    PutLe(body, f.byteRate, 4);
    PutLe(body, f.blockAlign, 2);
    PutLe(body, f.bits, 2);
    return body;
}

QByteArray Riff(const QByteArray& chunks) {
    QByteArray file("RIFF");
    PutLe(file, static_cast<uint32_t>(4 + chunks.size()), 4);
    return file + "WAVE" + chunks;
}

QByteArray Wave(const Fmt& f, const QByteArray& samples) {
    return Riff(Chunk("fmt ", FmtBody(f)) + Chunk("data", samples));
}

const QByteArray kFourFrames("\x01\x02\x03\x04\x05\x06\x07\x08", 8);

}  // namespace

TEST(WaveClip, ReadsTheBuildsOwnClips) {
    for (const char* path : {":/vk6/Sound_ring5.wav", ":/vk6/Sound_alarm1.wav"}) {
        QFile file(QString::fromLatin1(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        const QByteArray bytes = file.readAll();
        const std::optional<WaveClip> clip = ParseWave(bytes);
        ASSERT_TRUE(clip.has_value()) << path;
        EXPECT_EQ(clip->format, (WaveFormat{1, 22050, 16})) << path;
        EXPECT_EQ(clip->samples, bytes.mid(44)) << path;
    }
}

TEST(WaveClip, ReadsOtherPlainPcmAndSkipsChunksItDoesNotKnow) {
    const std::optional<WaveClip> mono = ParseWave(Wave({}, kFourFrames));
    ASSERT_TRUE(mono.has_value());
    EXPECT_EQ(mono->format, (WaveFormat{1, 22050, 16}));
    EXPECT_EQ(mono->samples, kFourFrames);

    // An odd-sized chunk before the format is padded to an even offset; a chunk after the data is not ours.
    const QByteArray stereo8 = Riff(Chunk("LIST", "abc") + Chunk("fmt ", FmtBody({1, 2, 8000, 16000, 2, 8})) +
                                    Chunk("data", kFourFrames) + Chunk("id3 ", "xy"));
    const std::optional<WaveClip> clip = ParseWave(stereo8);
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->format, (WaveFormat{2, 8000, 8}));
    EXPECT_EQ(clip->samples, kFourFrames);

    // A format chunk longer than 16 bytes (cbSize) is still plain PCM.
    const std::optional<WaveClip> longFmt =
        ParseWave(Riff(Chunk("fmt ", FmtBody({}) + QByteArray(2, '\0')) + Chunk("data", kFourFrames)));
    ASSERT_TRUE(longFmt.has_value());
    EXPECT_EQ(longFmt->format.bits, 16);
}

TEST(WaveClip, RefusesWhatIsNotPlainPcm) {
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"empty", QByteArray()},
        {"header only", Riff(QByteArray())},
        {"not RIFF", QByteArray("RIFX") + Wave({}, kFourFrames).mid(4)},
        {"not WAVE", Wave({}, kFourFrames).replace(8, 4, "AVI ")},
        {"IEEE float", Wave({3, 1, 22050, 88200, 4, 32}, kFourFrames)},
        {"extensible", Wave({0xFFFE, 1, 22050, 44100, 2, 16}, kFourFrames)},
        {"no channels", Wave({1, 0, 22050, 0, 0, 16}, kFourFrames)},
        {"nine channels", Wave({1, 9, 8000, 144000, 18, 16}, QByteArray(18, '\0'))},
        {"rate too low", Wave({1, 1, 100, 200, 2, 16}, kFourFrames)},
        {"rate too high", Wave({1, 1, 384000, 768000, 2, 16}, kFourFrames)},
        {"12 bits", Wave({1, 1, 22050, 44100, 2, 12}, kFourFrames)},
        {"block size", Wave({1, 1, 22050, 88200, 4, 16}, kFourFrames)},
        {"byte rate", Wave({1, 1, 22050, 22050, 2, 16}, kFourFrames)},
        {"short fmt", Riff(Chunk("fmt ", FmtBody({}).left(14)) + Chunk("data", kFourFrames))},
        {"two fmt",
         Riff(Chunk("fmt ", FmtBody({})) + Chunk("fmt ", FmtBody({})) + Chunk("data", kFourFrames))},
        {"data first", Riff(Chunk("data", kFourFrames) + Chunk("fmt ", FmtBody({})))},
        {"no data", Riff(Chunk("fmt ", FmtBody({})))},
        {"empty data", Wave({}, QByteArray())},
        {"half a frame", Wave({}, kFourFrames.left(7))},
        {"data past the end", Wave({}, kFourFrames).chopped(2)},
        {"RIFF size past the end", Wave({}, kFourFrames).replace(4, 4, QByteArray("\xFF\x00\x00\x00", 4))},
    };
    for (const auto& c : cases) EXPECT_FALSE(ParseWave(c.file).has_value()) << c.what;
}

#ifndef _WIN32

// No sound device is no error: the clip never starts, and the player goes quietly.
TEST(SoundPlayer, NoDeviceNeverStartsAndFailsNothing) {
    const std::unique_ptr<SoundPlayer> player =
        MakeSoundPlayer(QStringLiteral(":/vk6/Sound_ring5.wav"), "vk6_no_such_device");
    EXPECT_EQ(player->Resource(), QStringLiteral(":/vk6/Sound_ring5.wav"));
    player->Play();
    EXPECT_FALSE(player->Started());
}

// A file that is not a clip the player takes never starts, device or not.
TEST(SoundPlayer, AResourceThatIsNoWaveNeverStarts) {
    const std::unique_ptr<SoundPlayer> player = MakeSoundPlayer(QStringLiteral(":/vk6/HexData1.bin"), "null");
    player->Play();
    EXPECT_FALSE(player->Started());
}

// Played again and again and let go while its thread still writes: every Play() starts the clip, and the
// player's end waits for nothing that outlives it (ASan and TSan builds watch this).
TEST(SoundPlayer, PlaysOverItselfAndGoesWhilePlaying) {
    for (int round = 0; round < 50; ++round) {
        const std::unique_ptr<SoundPlayer> player =
            MakeSoundPlayer(QStringLiteral(":/vk6/Sound_alarm1.wav"), "null");
        EXPECT_FALSE(player->Started());
        for (int i = 0; i <= round % 4; ++i) {
            player->Play();
            EXPECT_TRUE(player->Started()) << round;
        }
    }
}

// A player made and dropped without a Play() has no thread to wait for.
TEST(SoundPlayer, GoesWithoutEverPlaying) {
    const std::unique_ptr<SoundPlayer> player =
        MakeSoundPlayer(QStringLiteral(":/vk6/Sound_ring5.wav"), "null");
    EXPECT_EQ(player->Resource(), QStringLiteral(":/vk6/Sound_ring5.wav"));
    EXPECT_FALSE(player->Started());
}

#endif
