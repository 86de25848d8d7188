/*
 * Mixes generated tones into a mono float stream. SynthOutput tags each voice request with its
 * owner number and forwards it to a shared SynthMixer, which keeps all voices in one list. SDL
 * calls mix on its own audio thread, so each access to the list or the listener volume takes the
 * mutex. A one-shot leaves the list in mix once its time is up; a looping voice stays until
 * stopped.
 */
#include "app/window/synth_audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace app::window {

namespace {

// FNV-1a: a stable pitch per name across runs and builds.
uint32_t hashName(const std::string& s) {
  uint32_t h = 2166136261u;
  // Unsigned bytes keep the hash the same whether or not the platform's char is signed.
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// Atomic, so outputs created on different threads still get distinct numbers.
std::atomic<uint64_t> nextOwner{1};

void callback(void* self, Uint8* stream, int bytes) {
  static_cast<SynthMixer*>(self)->mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

}  // namespace

Tone toneFor(const std::string& clipName, float clipLength) {
  uint32_t h = hashName(clipName);
  Tone t;
  // Two octaves up from A3, in semitones.
  t.frequency = 220.0f * std::pow(2.0f, static_cast<float>(h % 24) / 12.0f);
  // The result is positive and at most 4 s, so mix can divide by it. A zero, negative, NaN or
  // infinite length falls back to 0.15 to 0.40 s, picked by the hash.
  t.length = clipLength > 0 && std::isfinite(clipLength) ? std::min(clipLength, 4.0f)
                                                         : 0.15f + 0.05f * static_cast<float>((h >> 8) % 6);
  return t;
}

SynthMixer::SynthMixer(bool openDevice) {
  if (!openDevice) {
    error_ = "not opened";
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = SDL_GetError();
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    error_ = SDL_GetError();
    // Balances the init here, since the destructor quits the subsystem only when a device is open.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

SynthMixer::~SynthMixer() {
  if (device_) {
    // Closing waits for a running callback, so mix cannot touch the members once they are
    // destroyed.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

// f runs with the lock held and must not call a locking method. An unknown id, such as a one-shot
// that has finished, is ignored.
template <class F>
void SynthMixer::withVoice(uint64_t owner, eng::VoiceId id, F&& f) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    if (v.owner == owner && v.id == id) f(v);
}

void SynthMixer::start(uint64_t owner, eng::VoiceId id, const std::string& clip, float length, float volume,
                       bool loop) {
  std::lock_guard lock(mutex_);
  voices_.push_back({owner, id, toneFor(clip, length), eng::clampVolume(volume), loop});
}

void SynthMixer::stop(uint64_t owner, eng::VoiceId id) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [&](const Voice& v) { return v.owner == owner && v.id == id; });
}

void SynthMixer::stopAll(uint64_t owner) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [&](const Voice& v) { return v.owner == owner; });
}

void SynthMixer::pause(uint64_t owner, eng::VoiceId id, bool paused) {
  withVoice(owner, id, [&](Voice& v) { v.paused = paused; });
}
void SynthMixer::setVolume(uint64_t owner, eng::VoiceId id, float volume) {
  withVoice(owner, id, [&](Voice& v) { v.volume = eng::clampVolume(volume); });
}
// Turning looping off after the first beat ends the voice in the next mix, because its time is
// already past the tone's length.
void SynthMixer::setLooping(uint64_t owner, eng::VoiceId id, bool loop) {
  withVoice(owner, id, [&](Voice& v) { v.loop = loop; });
}
void SynthMixer::setListenerVolume(float v) {
  std::lock_guard lock(mutex_);
  listener_ = eng::clampVolume(v);
}

size_t SynthMixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

void SynthMixer::mix(float* out, int n) {
  std::fill(out, out + n, 0.0f);
  std::lock_guard lock(mutex_);
  const double dt = 1.0 / kRate;
  const float twoPi = 6.2831853f;
  for (Voice& v : voices_) {
    if (v.paused) continue;
    const float len = v.tone.length;
    // Time grows with each sample, so the first one past a one-shot's end finishes the voice for
    // this block.
    for (int i = 0; i < n; ++i) {
      double t = v.t + dt * i;
      float amp;
      float local;
      if (v.loop) {
        // A beat per clip length: the tone sounds for the first half.
        local = static_cast<float>(std::fmod(t, static_cast<double>(len)));
        amp = local < len * 0.5f ? 0.12f : 0.0f;
      } else {
        local = static_cast<float>(t);
        if (local >= len) break;
        // Decays from 0.25 to about 0.005 at the end, whatever the length.
        amp = 0.25f * std::exp(-4.0f * local / len);
      }
      // Short ramps at both ends keep the tone free of clicks.
      amp *= std::min(1.0f, local / 0.005f);
      out[i] += amp * v.volume * listener_ * std::sin(twoPi * v.tone.frequency * static_cast<float>(t));
    }
    v.t += dt * n;
  }
  std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.t >= v.tone.length; });
  // Voices simply add up: five one-shots peaking together could reach 1.25.
  for (int i = 0; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

SynthOutput::SynthOutput(std::shared_ptr<SynthMixer> mixer) : mixer_(std::move(mixer)), owner_(nextOwner++) {}

// Removes only this output's voices; others on the same mixer play on.
SynthOutput::~SynthOutput() { mixer_->stopAll(owner_); }

// The position is ignored, so a voice sounds the same wherever its source is.
void SynthOutput::startVoice(eng::VoiceId id, const eng::AudioClip& clip, float volume, bool loop, eng::Vec3) {
  mixer_->start(owner_, id, clip.name, clip.length, volume, loop);
}
void SynthOutput::stopVoice(eng::VoiceId id) { mixer_->stop(owner_, id); }
void SynthOutput::pauseVoice(eng::VoiceId id, bool paused) { mixer_->pause(owner_, id, paused); }
void SynthOutput::setVoiceVolume(eng::VoiceId id, float volume) { mixer_->setVolume(owner_, id, volume); }
void SynthOutput::setVoiceLooping(eng::VoiceId id, bool loop) { mixer_->setLooping(owner_, id, loop); }
// Not tied to the owner: it scales the voices of every output on this mixer.
void SynthOutput::setListenerVolume(float volume) { mixer_->setListenerVolume(volume); }

}  // namespace app::window
