// The clip on Linux, through ALSA. The device is opened non-blocking when the player is made; the clip is
// written to it by the player's own thread, so Play() only hands that thread a request and returns. A
// newer Play() cuts the clip off and starts it over; the player's end stops the clip and waits for the
// thread, which never blocks in the device for longer than one short wait.
#include <alsa/asoundlib.h>

#include <QFile>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/sound_player.h"
#include "app/wave_clip.h"

namespace {

// The longest the thread sits in the device or between looks at a new request.
constexpr int kWaitMs = 20;
// How much the device holds ahead of the speaker.
constexpr unsigned kLatencyUs = 100000;

// A machine without sound is normal for this tool: ALSA's own complaints about it stay off the terminal.
void QuietAlsaMessages(const char*, int, const char*, int, const char*, ...) {}

snd_pcm_format_t PcmFormat(int bits) {
    switch (bits) {
        case 8:
            return SND_PCM_FORMAT_U8;
        case 16:
            return SND_PCM_FORMAT_S16_LE;
        case 24:
            return SND_PCM_FORMAT_S24_3LE;
        default:
            return SND_PCM_FORMAT_S32_LE;
    }
}

// The device for `clip`, set up for its format, or null when there is no device or it cannot play it.
snd_pcm_t* OpenDevice(const char* device, const WaveFormat& format) {
    static std::once_flag quiet;
    std::call_once(quiet, [] { snd_lib_error_set_handler(QuietAlsaMessages); });
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, device, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
    if (snd_pcm_set_params(pcm, PcmFormat(format.bits), SND_PCM_ACCESS_RW_INTERLEAVED,
                           static_cast<unsigned>(format.channels), static_cast<unsigned>(format.rate), 1,
                           kLatencyUs) < 0) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return pcm;
}

class AlsaPlayer final : public SoundPlayer {
  public:
    AlsaPlayer(const QString& resource, const char* device) : resource_(resource) {
        QFile file(resource);
        if (!file.open(QIODevice::ReadOnly)) return;
        std::optional<WaveClip> clip = ParseWave(file.readAll());
        if (!clip) return;
        clip_ = std::move(*clip);
        pcm_ = OpenDevice(device, clip_.format);
    }

    ~AlsaPlayer() override {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable()) worker_.join();
        if (pcm_ != nullptr) snd_pcm_close(pcm_);
    }

    AlsaPlayer(const AlsaPlayer&) = delete;
    AlsaPlayer& operator=(const AlsaPlayer&) = delete;

    void Play() override {
        started_ = false;
        if (pcm_ == nullptr) return;
        {
            const std::lock_guard lock(mutex_);
            ++wanted_;
        }
        if (!worker_.joinable()) {
            try {
                worker_ = std::thread([this] { Run(); });
            } catch (const std::system_error&) {
                return;  // no thread to play on: the clip stays silent
            }
        }
        wake_.notify_one();
        started_ = true;
    }

    QString Resource() const override { return resource_; }
    bool Started() const override { return started_; }

  private:
    // The thread: plays each request to its end or until a newer one (or the player's end) comes.
    void Run() {
        std::unique_lock lock(mutex_);
        unsigned played = 0;
        for (;;) {
            wake_.wait(lock, [&] { return quit_ || wanted_ != played; });
            if (quit_) return;
            played = wanted_;
            lock.unlock();
            PlayOnce(played);
            lock.lock();
        }
    }

    bool Superseded(unsigned request) {
        const std::lock_guard lock(mutex_);
        return quit_ || wanted_ != request;
    }

    void PlayOnce(unsigned request) {
        snd_pcm_drop(pcm_);
        if (snd_pcm_prepare(pcm_) < 0) return;
        const int frameBytes = clip_.format.FrameBytes();
        const auto frames = static_cast<snd_pcm_uframes_t>(clip_.samples.size() / frameBytes);
        snd_pcm_uframes_t done = 0;
        while (done < frames) {
            if (Superseded(request)) {
                snd_pcm_drop(pcm_);
                return;
            }
            const snd_pcm_sframes_t written = snd_pcm_writei(
                pcm_, clip_.samples.constData() + static_cast<qsizetype>(done) * frameBytes, frames - done);
            if (written == -EAGAIN) {
                snd_pcm_wait(pcm_, kWaitMs);
            } else if (written < 0) {
                // An underrun or a suspended device starts again; anything else ends the clip.
                if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) {
                    snd_pcm_drop(pcm_);
                    return;
                }
            } else {
                done += static_cast<snd_pcm_uframes_t>(written);
            }
        }
        // A clip shorter than the start threshold has not started yet; then let what the device holds sound.
        if (snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm_);
        std::unique_lock lock(mutex_);
        while (!quit_ && wanted_ == request && snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING) {
            snd_pcm_sframes_t delay = 0;
            if (snd_pcm_delay(pcm_, &delay) < 0 || delay <= 0) break;
            const auto ms = std::clamp<long>(static_cast<long>(delay) * 1000 / clip_.format.rate, 1, kWaitMs);
            wake_.wait_for(lock, std::chrono::milliseconds(ms));
        }
        lock.unlock();
        snd_pcm_drop(pcm_);
    }

    const QString resource_;
    WaveClip clip_;
    snd_pcm_t* pcm_ = nullptr;  // null: nothing to play, or nothing to play it on
    bool started_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;
    unsigned wanted_ = 0;  // requests made (by Play())
    bool quit_ = false;
    std::thread worker_;  // last: it is joined before the rest goes
};

}  // namespace

std::unique_ptr<SoundPlayer> MakeSoundPlayer(const QString& resource) {
    return MakeSoundPlayer(resource, "default");
}

std::unique_ptr<SoundPlayer> MakeSoundPlayer(const QString& resource, const char* device) {
    return std::make_unique<AlsaPlayer>(resource, device);
}
