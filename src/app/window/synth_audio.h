#pragma once
// Sound for the window through SDL audio. The game ships no sound files, so
// each clip plays as a generated tone whose pitch and length come from the
// clip: the pitch from its name (the same name always sounds the same), the
// length from its length (a short default when it has none). A one-shot is a
// single fading tone; a looping clip repeats a softer beat until stopped.
// Voices follow their source's volume and the listener volume.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/audio_service.h"

namespace app::window {

// One generated voice's sound: frequency in Hz and the tone's length in s.
struct Tone {
  float frequency = 440;
  float length = 0.25f;
};
Tone toneFor(const std::string& clipName, float clipLength);

class SynthMixer {
 public:
  // Opens the default output device (unless told not to: tests mix by
  // hand); `error()` says why when it could not.
  explicit SynthMixer(bool openDevice = true);
  ~SynthMixer();
  bool isOpen() const { return device_ != 0; }
  const std::string& error() const { return error_; }

  void start(uint64_t owner, eng::VoiceId id, const std::string& clip, float length, float volume, bool loop);
  void stop(uint64_t owner, eng::VoiceId id);
  void stopAll(uint64_t owner);
  void pause(uint64_t owner, eng::VoiceId id, bool paused);
  void setVolume(uint64_t owner, eng::VoiceId id, float volume);
  void setLooping(uint64_t owner, eng::VoiceId id, bool loop);
  void setListenerVolume(float v);
  // Voices sounding now (tests).
  size_t voiceCount() const;

  // Fills `n` mono float samples (the device's callback; tests call it).
  void mix(float* out, int n);
  static constexpr int kRate = 44100;

 private:
  struct Voice {
    uint64_t owner;
    eng::VoiceId id;
    Tone tone;
    float volume;
    bool loop;
    bool paused = false;
    double t = 0;  // seconds played
  };
  template <class F>
  void withVoice(uint64_t owner, eng::VoiceId id, F&& f);

  uint32_t device_ = 0;
  std::string error_;
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  float listener_ = 1;
};

// The engine's audio output for one run of the app: its voices go to the
// mixer and stop when the app ends (a restart leaves nothing sounding).
class SynthOutput : public eng::AudioOutput {
 public:
  explicit SynthOutput(std::shared_ptr<SynthMixer> mixer);
  ~SynthOutput() override;
  void startVoice(eng::VoiceId id, const eng::AudioClip& clip, float volume, bool loop, eng::Vec3 position) override;
  void stopVoice(eng::VoiceId id) override;
  void pauseVoice(eng::VoiceId id, bool paused) override;
  void setVoiceVolume(eng::VoiceId id, float volume) override;
  void setVoiceLooping(eng::VoiceId id, bool loop) override;
  void setListenerVolume(float volume) override;

 private:
  std::shared_ptr<SynthMixer> mixer_;
  uint64_t owner_;
};

}  // namespace app::window
