/*
 * Both players are made once in the constructor; each call just starts its clip.
 */
#include "app/sounds.h"

ResultSounds::ResultSounds()
    : ok_(MakeSoundPlayer(QStringLiteral(":/vk6/Sound_ring5.wav"))),
      ng_(MakeSoundPlayer(QStringLiteral(":/vk6/Sound_alarm1.wav"))) {}

void ResultSounds::PlayOk() {
    ok_->Play();
}

void ResultSounds::PlayNg() {
    ng_->Play();
}
