#pragma once
// The audio service: the listener's volume, the record of every sound
// played, and the hand-off to a real output.
//
// Sounds run in unscaled time: pausing the game (time scale 0) does not stop
// or stretch them. Every play, one-shot and clip-at-point is recorded as it
// starts (tests and the scenario runner read `plays()`), whether or not an
// output is plugged in. Headless runs have no output; a window front end
// plugs its mixer in with `setOutput`.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace eng {

class AudioSource;

// A playing sound, as the output knows it. 0 is never a voice.
using VoiceId = uint64_t;

// Where voices go. Calls come on the main thread; a voice id that has ended
// or was never started must be ignored.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // `volume` is the source's (0..1, one-shots scaled); the listener volume
  // comes separately.
  virtual void startVoice(VoiceId id, const AudioClip& clip, float volume, bool loop, Vec3 position) = 0;
  virtual void stopVoice(VoiceId id) = 0;
  virtual void pauseVoice(VoiceId id, bool paused) = 0;
  virtual void setVoiceVolume(VoiceId id, float volume) = 0;
  virtual void setVoiceLooping(VoiceId id, bool loop) = 0;
  virtual void setListenerVolume(float volume) = 0;
};

struct PlayRecord {
  std::string clip;
  Ref<Component> source;  // the AudioSource; unset once it is removed
  std::string object;     // path of the source's object when it played
  float volume = 1;       // the source's volume (times the scale for a one-shot)
  double time = 0;        // unscaled seconds
  uint64_t frame = 0;
  bool oneShot = false;
  Vec3 position;  // the source's world position
};

// A volume in 0..1; anything else (NaN too) is brought into it.
inline float clampVolume(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

class AudioService : public EngineService {
 public:
  // The listener's volume, 0..1 (default 1), applied to every sound.
  float volume() const { return volume_; }
  void setVolume(float v);

  // Plays in the order they started. Cleared only by `clearPlays`.
  const std::vector<PlayRecord>& plays() const { return plays_; }
  void clearPlays() { plays_.clear(); }
  int playCount(const std::string& clip) const;

  // Null: no output (the default).
  void setOutput(std::unique_ptr<AudioOutput> out);
  AudioOutput* output() const { return output_.get(); }

  // --- AudioSource side ---
  VoiceId startVoice(AudioSource& source, const AudioClip& clip, float volume, bool loop, bool oneShot);
  void stopVoice(VoiceId id);
  void pauseVoice(VoiceId id, bool paused);
  void setVoiceVolume(VoiceId id, float volume);
  void setVoiceLooping(VoiceId id, bool loop);
  // Removes `o` once its AudioSource has stopped playing (clip-at-point).
  void removeWhenSilent(SceneObject& o);

  void endFrame() override;
  void reset() override { temporaries_.clear(); }

 private:
  float volume_ = 1;
  std::unique_ptr<AudioOutput> output_;
  std::vector<PlayRecord> plays_;
  VoiceId nextVoice_ = 1;
  std::vector<Ref<SceneObject>> temporaries_;
};

// Adds the audio service to `e` (once) and returns it.
AudioService& installAudio(Engine& e);
// The current engine's audio service; it must have been installed.
AudioService& audio();

}  // namespace eng
