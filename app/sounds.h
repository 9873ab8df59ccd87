// The two result sounds, held for the life of the main window and played without waiting.
#pragma once

#include <memory>

#include "app/sound_player.h"

class ResultSounds final {
  public:
    ResultSounds();

    // Fire and forget: without an audio device nothing plays and nothing waits.
    void PlayOk();
    void PlayNg();

    const SoundPlayer* Ok() const { return ok_.get(); }
    const SoundPlayer* Ng() const { return ng_.get(); }

  private:
    std::unique_ptr<SoundPlayer> ok_;
    std::unique_ptr<SoundPlayer> ng_;
};
