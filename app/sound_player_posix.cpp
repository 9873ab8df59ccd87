// The clip on Linux, through Qt's sound effect: it loads and plays the clip on its own threads.
#include <QFile>
#include <QSoundEffect>
#include <QUrl>

#include "app/sound_player.h"

namespace {

class EffectPlayer final : public SoundPlayer {
  public:
    explicit EffectPlayer(const QString& resource) : readable_(QFile::exists(resource)) {
        // ":/vk6/x.wav" is "qrc:/vk6/x.wav" to the sound effect.
        effect_.setSource(QUrl(QStringLiteral("qrc") + resource));
    }

    void Play() override {
        started_ = false;
        if (!readable_) return;
        effect_.play();
        // A clip still loading plays as soon as it is loaded.
        started_ = effect_.isPlaying() || effect_.status() == QSoundEffect::Loading;
    }

    QString Resource() const override {
        const QUrl source = effect_.source();
        return source.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + source.path() : source.toString();
    }

    bool Started() const override { return started_; }

  private:
    QSoundEffect effect_;
    bool readable_;
    bool started_ = false;
};

}  // namespace

std::unique_ptr<SoundPlayer> MakeSoundPlayer(const QString& resource) {
    return std::make_unique<EffectPlayer>(resource);
}
