/*
 * Plays the driving sounds: each named method hands its clip to playOnce, which finds the audio
 * source through audioPlay and plays the clip at volume 1. Callers get the board from Instance,
 * which keeps the component it found in a handle shared by the whole class.
 */
#include "driving/audio_script.h"

AudioScript* AudioScript::Instance() {
  // A handle to a board of an unloaded scene tests as unset, so the first
  // call in each scene looks again.
  if (!instance) {
    // When the object is not found the handle stays unset, so a scene without a board repeats this
    // search on every call.
    if (eng::SceneObject* cam = eng::engine().find("Main Camera")) instance = cam->getComponent<AudioScript>();
  }
  return instance.get();
}

void AudioScript::playOnce(const Clip& clip) {
  // Without a source the request is dropped silently, so callers need no check of their own.
  if (!audioPlay) return;
  // The first source on the object that holds `audioPlay`.
  if (eng::AudioSource* src = audioPlay->object().getComponent<eng::AudioSource>()) src->playOneShot(clip, 1);
}

void AudioScript::ButtonSound() { playOnce(BtnClip); }
void AudioScript::LevelsuccessSound() { playOnce(SuccessClip); }
void AudioScript::LevelFailSound() { playOnce(FailClip); }
void AudioScript::gearSound() { playOnce(gear); }
void AudioScript::HornSound() { playOnce(hrnClip); }

void AudioScript::bind(eng::ClassBinder<AudioScript>& b) {
  b.field("BtnClip", &AudioScript::BtnClip)
      .field("hrnClip", &AudioScript::hrnClip)
      .field("gear", &AudioScript::gear)
      .field("SuccessClip", &AudioScript::SuccessClip)
      .field("FailClip", &AudioScript::FailClip)
      .field("audioPlay", &AudioScript::audioPlay)
      .field("audioplaytrain", &AudioScript::audioplaytrain)
      .field("SuccessClip1", &AudioScript::SuccessClip1)
      .field("FailClip1", &AudioScript::FailClip1)
      .privateStaticField("instance", &AudioScript::instance)
      .op("ButtonSound", &AudioScript::ButtonSound)
      .op("LevelsuccessSound", &AudioScript::LevelsuccessSound)
      .op("LevelFailSound", &AudioScript::LevelFailSound)
      .op("gearSound", &AudioScript::gearSound)
      .op("HornSound", &AudioScript::HornSound);
}
