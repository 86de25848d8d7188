/*
 * Keeps the log of sounds played and passes voice commands to an output if one is set.
 * `startVoice` records the play and hands out an id, which the source uses in later stop, pause,
 * volume and loop calls. Without an output the records and ids still work and the commands do
 * nothing. `endFrame` removes the temporary objects queued by `removeWhenSilent` once they fall
 * silent.
 */
#include "engine/audio/audio_service.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/assert.h"

namespace eng {

void AudioService::setVolume(float v) {
  volume_ = clampVolume(v);
  if (output_) output_->setListenerVolume(volume_);
}

int AudioService::playCount(const std::string& clip) const {
  return static_cast<int>(
      std::count_if(plays_.begin(), plays_.end(), [&](const PlayRecord& p) { return p.clip == clip; }));
}

void AudioService::setOutput(std::unique_ptr<AudioOutput> out) {
  output_ = std::move(out);
  // A new output learns the current listener volume here; voices already started are not replayed
  // to it.
  if (output_) output_->setListenerVolume(volume_);
}

VoiceId AudioService::startVoice(AudioSource& source, const AudioClip& clip, float volume, bool loop, bool oneShot) {
  const Time& t = gameTime();
  SceneObject& o = source.object();
  PlayRecord r;
  r.clip = clip.name;
  r.source = Ref<Component>(&source);
  r.object = o.path();
  r.volume = volume;
  r.time = t.unscaledTimePrecise();
  r.frame = t.frameCount();
  r.oneShot = oneShot;
  r.position = o.position();
  plays_.push_back(std::move(r));
  // An id is given even without an output, because sources treat a nonzero id as a started play.
  VoiceId id = nextVoice_++;
  // `r` has been moved from, so the position is read from the stored record.
  if (output_) output_->startVoice(id, clip, volume, loop, plays_.back().position);
  return id;
}

void AudioService::stopVoice(VoiceId id) {
  // Id 0 means no voice and is not passed on.
  if (output_ && id) output_->stopVoice(id);
}
void AudioService::pauseVoice(VoiceId id, bool paused) {
  if (output_ && id) output_->pauseVoice(id, paused);
}
void AudioService::setVoiceVolume(VoiceId id, float volume) {
  if (output_ && id) output_->setVoiceVolume(id, volume);
}
void AudioService::setVoiceLooping(VoiceId id, bool loop) {
  if (output_ && id) output_->setVoiceLooping(id, loop);
}

void AudioService::removeWhenSilent(SceneObject& o) { temporaries_.emplace_back(&o); }

void AudioService::endFrame() {
  if (temporaries_.empty()) return;
  // Removal is queued here and takes effect at the end of the next frame.
  std::erase_if(temporaries_, [](const Ref<SceneObject>& r) {
    SceneObject* o = r.get();
    // An object already gone or on its way out only leaves the list, so it is not removed twice.
    if (!o || o->removalPending()) return true;
    AudioSource* s = o->getComponent<AudioSource>();
    // An object without an AudioSource falls through and is removed as well.
    if (s && s->isPlaying()) return false;
    engine().remove(*o);
    return true;
  });
}

AudioService& installAudio(Engine& e) {
  // Repeated calls return the existing service with its volume and records intact.
  if (AudioService* s = e.service<AudioService>()) return *s;
  return e.addService(std::make_unique<AudioService>());
}

AudioService& audio() {
  AudioService* s = engine().service<AudioService>();
  ENG_ASSERT(s != nullptr, "the audio service is not installed (installAudio)");
  return *s;
}

}  // namespace eng
