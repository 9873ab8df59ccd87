#include "app/sounds.h"

#include <QSoundEffect>
#include <QUrl>

namespace {
QSoundEffect* LoadSound(const char* resourceUrl, QObject* parent) {
    auto* effect = new QSoundEffect(parent);
    effect->setSource(QUrl(QString::fromLatin1(resourceUrl)));
    return effect;
}
}  // namespace

ResultSounds::ResultSounds(QObject* parent)
    : QObject(parent),
      ok_(LoadSound("qrc:/vk6/Sound_ring5.wav", this)),
      ng_(LoadSound("qrc:/vk6/Sound_alarm1.wav", this)) {}

void ResultSounds::PlayOk() {
    ok_->play();
}

void ResultSounds::PlayNg() {
    ng_->play();
}
