/*
 * Plays one main voice, started by `play`, and any number of overlapping one-shots. The main
 * voice's position is not counted up but derived from the unscaled clock, `startedAt_` and, while
 * paused, `pausedAt_`; `clipOver` builds on that and most methods ask it first. `pause` and
 * `setLoop` act on the main voice only, while `stop` ends the one-shots too. `playClipAtPoint`
 * creates a temporary object with its own source and leaves its removal to the audio service.
 */
#include "engine/audio/audio_source.h"

#include <cmath>

#include "engine/core/report.h"
#include "engine/time/time.h"

namespace eng {

void AudioSource::bind(ClassBinder<AudioSource>& b) {
  using Clip = std::shared_ptr<const AudioClip>;
  b.field("clip", &AudioSource::clip)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .property("volume", &AudioSource::volume, &AudioSource::setVolume)
      .property("loop", &AudioSource::loop, &AudioSource::setLoop)
      .property("isPlaying", &AudioSource::isPlaying)
      .property("time", &AudioSource::time)
      .op("Play", &AudioSource::play)
      .op("Stop", &AudioSource::stop)
      .op("Pause", &AudioSource::pause)
      .op("UnPause", &AudioSource::unPause)
      .op("PlayOneShot", static_cast<void (AudioSource::*)(Clip)>(&AudioSource::playOneShot))
      .op("PlayOneShot", static_cast<void (AudioSource::*)(Clip, float)>(&AudioSource::playOneShot))
      .staticOp("PlayClipAtPoint", static_cast<void (*)(Clip, Vec3, float)>(&AudioSource::playClipAtPoint));
}

double AudioSource::clockNow() const { return gameTime().unscaledTimePrecise(); }

// While paused the value stands still: started at 10 and paused at 13, it stays 3 however late it
// is read.
double AudioSource::elapsed() const { return (paused_ ? pausedAt_ : clockNow()) - startedAt_; }

bool AudioSource::clipOver() const {
  // A clip without a positive length is over at once, which also keeps the divisor of the `fmod`
  // calls above zero.
  if (!voice_ || !playing_ || playing_->length <= 0) return true;
  return !loop_ && elapsed() + kClockSlack >= playing_->length;
}

bool AudioSource::isPlaying() const { return voice_ && !paused_ && !clipOver(); }

float AudioSource::time() const {
  if (clipOver()) return 0;
  double e = elapsed();
  // Five seconds into a looping 2 s clip the position is 1.
  return static_cast<float>(loop_ ? std::fmod(e, static_cast<double>(playing_->length)) : e);
}

void AudioSource::setVolume(float v) {
  volume_ = clampVolume(v);
  // An ended play keeps its id until it is stopped or replaced, so the id alone does not show a
  // live voice.
  if (voice_ && !clipOver()) audio().setVoiceVolume(voice_, volume_);
}

void AudioSource::setLoop(bool on) {
  if (on == loop_) return;
  if (clipOver()) {
    // A play that has ended stays ended: looping must not bring it back.
    voice_ = 0;
    playing_.reset();
    paused_ = false;
  } else if (!on) {
    // Keep the position within the current pass so the clip ends where one
    // pass would.
    double pass = std::fmod(elapsed(), static_cast<double>(playing_->length));
    // For a 2 s clip looping for 5 s the pass is 1, so the start moves to 1 s ago and the clip
    // ends 1 s from now. With the old start it would count as over immediately.
    startedAt_ = (paused_ ? pausedAt_ : clockNow()) - pass;
  }
  loop_ = on;
  // The id was cleared above if the play had ended, so only a live voice is told.
  if (voice_) audio().setVoiceLooping(voice_, on);
}

bool AudioSource::refusedWhileInactive() {
  if (isActiveAndEnabled()) return false;
  logWarning("Can not play a disabled audio source: " + object().path());
  return true;
}

void AudioSource::enabled() {
  if (playOnAwake && clip) play();
}

void AudioSource::play() {
  if (!clip || refusedWhileInactive()) return;
  AudioService& svc = audio();
  // A paused voice is not over, so it is stopped here as well before its id is replaced.
  if (voice_ && !clipOver()) svc.stopVoice(voice_);
  // The playing clip is held apart from `clip`, so assigning another one does not disturb the
  // current play.
  playing_ = clip;
  paused_ = false;
  startedAt_ = clockNow();
  voice_ = svc.startVoice(*this, *playing_, volume_, loop_, false);
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> c, float volumeScale) {
  if (refusedWhileInactive()) return;
  AudioService& svc = audio();
  if (!c) {
    report({.level = LogLevel::Warning,
            .module = "AudioSource",
            .place = object().path(),
            .message = "playOneShot called without a clip",
            .once = onceKey("AudioSource.noClip", *this)});
    return;
  }
  // NaN, infinite and negative scales become 0; the one-shot is still started and recorded,
  // silently.
  float scale = std::isfinite(volumeScale) && volumeScale > 0 ? volumeScale : 0;
  // Pruning on each new one-shot keeps finished entries from piling up.
  dropFinishedOneShots();
  VoiceId id = svc.startVoice(*this, *c, volume_ * scale, false, true);
  oneShots_.push_back({id, clockNow() + c->length});
}

void AudioSource::dropFinishedOneShots() {
  double now = clockNow();
  std::erase_if(oneShots_, [&](const OneShot& s) { return s.endsAt <= now + kClockSlack; });
}

void AudioSource::stop() {
  // Returning before `audio()` lets a source that never played be stopped even with no audio
  // service installed.
  if (!voice_ && oneShots_.empty()) return;  // nothing to tell anyone
  AudioService& svc = audio();
  if (voice_ && !clipOver()) svc.stopVoice(voice_);
  voice_ = 0;
  playing_.reset();
  paused_ = false;
  // Finished one-shots go first, so stop calls reach only those still sounding.
  dropFinishedOneShots();
  for (const OneShot& s : oneShots_) svc.stopVoice(s.id);
  oneShots_.clear();
}

void AudioSource::pause() {
  // A second pause stops here and can not overwrite `pausedAt_`.
  if (!isPlaying()) return;
  pausedAt_ = clockNow();
  paused_ = true;
  audio().pauseVoice(voice_, true);
}

void AudioSource::unPause() {
  if (!paused_) return;
  // The start moves by the length of the pause: started at 10, paused at 13 and resumed at 20
  // gives 17, so 3 s have still elapsed.
  startedAt_ += clockNow() - pausedAt_;
  paused_ = false;
  audio().pauseVoice(voice_, false);
}

void AudioSource::playClipAtPoint(std::shared_ptr<const AudioClip> c, Vec3 position, float volume) {
  AudioService& svc = audio();
  if (!c) {
    // The line's words are fixed: no module before them.
    report({.level = LogLevel::Warning,
            .message = "AudioSource.playClipAtPoint called without a clip",
            .once = {"AudioSource.playClipAtPoint"}});
    return;
  }
  SceneObject& o = engine().createObject("One shot audio");
  o.setPosition(position);
  AudioSource& s = o.addComponent<AudioSource>();
  s.playOnAwake = false;
  s.clip = std::move(c);
  // The volume must be set before `play`, which passes it to the voice and its record.
  s.setVolume(volume);
  s.play();
  // Queued after `play`, so the end-of-frame check finds the source already playing.
  svc.removeWhenSilent(o);
}

}  // namespace eng
