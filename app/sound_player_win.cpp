// The clip on Windows: PlaySound plays it from memory on the system's own thread, so the bytes stay with
// the player for its whole life. The system plays one such sound per process at a time: a clip started
// cuts off the one before.
#include <windows.h>
// mmsystem.h needs windows.h first.
#include <mmsystem.h>

#include <QFile>

#include "app/sound_player.h"

namespace {

class PlaySoundPlayer;

// The player whose bytes the system is playing from, if any (players live on the window's thread).
const PlaySoundPlayer* g_sounding = nullptr;

class PlaySoundPlayer final : public SoundPlayer {
  public:
    explicit PlaySoundPlayer(const QString& resource) : resource_(resource) {
        QFile file(resource);
        if (file.open(QIODevice::ReadOnly)) clip_ = file.readAll();
    }

    ~PlaySoundPlayer() override {
        // The system may still be reading our bytes: it stops before they go.
        if (g_sounding == this) StopEverySound();
    }

    PlaySoundPlayer(const PlaySoundPlayer&) = delete;
    PlaySoundPlayer& operator=(const PlaySoundPlayer&) = delete;

    void Play() override {
        started_ = false;
        if (clip_.isEmpty()) return;
        // No device, no driver, a clip the system cannot play: FALSE, and SND_NODEFAULT keeps the system's
        // own beep from standing in for it.
        started_ = PlaySoundW(reinterpret_cast<LPCWSTR>(clip_.constData()), nullptr,
                              SND_MEMORY | SND_ASYNC | SND_NODEFAULT) != FALSE;
        if (started_) {
            g_sounding = this;
        } else if (g_sounding != nullptr) {
            // Whether a refused clip stopped the one before is not told: make sure nothing reads old bytes.
            StopEverySound();
        }
    }

    QString Resource() const override { return resource_; }
    bool Started() const override { return started_; }

  private:
    static void StopEverySound() {
        PlaySoundW(nullptr, nullptr, 0);
        g_sounding = nullptr;
    }

    QString resource_;
    QByteArray clip_;  // the whole RIFF file, as PlaySound reads it
    bool started_ = false;
};

}  // namespace

std::unique_ptr<SoundPlayer> MakeSoundPlayer(const QString& resource) {
    return std::make_unique<PlaySoundPlayer>(resource);
}
