// One embedded WAV clip that the window plays without waiting for it. Each system plays it its own way:
// sound_player_posix.cpp with ALSA, sound_player_win.cpp with the system's PlaySound.
#pragma once

#include <QString>
#include <memory>

class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;

    // Starts the clip from its beginning and returns at once; a clip still sounding starts over. Without a
    // sound device nothing plays, nothing waits and nothing fails.
    virtual void Play() = 0;

    // The resource the clip is played from (":/vk6/Sound_ring5.wav").
    virtual QString Resource() const = 0;

    // Whether the last Play() set the clip going: the system took it (a system without a speaker may take
    // it and play it to nobody). False before any Play(), for a clip that cannot be read and for one the
    // system refused.
    virtual bool Started() const = 0;
};

// The player of the WAV clip in the resource `resource` (":/vk6/Sound_ring5.wav"). A resource that is
// missing gives a player that never starts.
std::unique_ptr<SoundPlayer> MakeSoundPlayer(const QString& resource);

#ifndef _WIN32
// The same on the ALSA device `device` ("default" above; the tests use "null" and one that is not there).
std::unique_ptr<SoundPlayer> MakeSoundPlayer(const QString& resource, const char* device);
#endif
