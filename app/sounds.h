// The two result sounds, held for the life of the main window and played without waiting.
#pragma once

#include <QObject>

class QSoundEffect;

class ResultSounds final : public QObject {
  public:
    explicit ResultSounds(QObject* parent = nullptr);

    // Fire and forget: without an audio device nothing plays and nothing waits.
    void PlayOk();
    void PlayNg();

    QSoundEffect* Ok() const { return ok_; }
    QSoundEffect* Ng() const { return ng_; }

  private:
    QSoundEffect* ok_;
    QSoundEffect* ng_;
};
