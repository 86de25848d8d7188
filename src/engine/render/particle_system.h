#pragma once
// A particle effect's playback state, in scaled time. A looping system plays
// until stopped; a non-looping one stops by itself once `duration` seconds
// have passed since `play`. With `playOnAwake` it starts whenever it is
// enabled on an active object; being disabled or deactivated stops it.

#include "engine/reflect/class_info.h"

namespace eng {

class ParticleSystem : public Component {
 public:
  float duration = 5;  // seconds; a non-positive one ends at once
  bool loop = true;
  bool playOnAwake = true;

  // Starts from the beginning, or resumes after `pause`; nothing when it is
  // already playing or the component is not active and enabled.
  void play();
  // Stops and rewinds.
  void stop();
  // Holds the current time until `play`.
  void pause();
  bool isPlaying() const;
  bool isPaused() const { return state_ == State::Paused; }
  bool isStopped() const { return !isPlaying() && !isPaused(); }
  // Seconds into the current cycle (0 when stopped).
  float time() const;

  using Component::enabled;  // the flag, hidden by the hook's override
  void enabled() override;
  void disabled() override { stop(); }

  static void bind(ClassBinder<ParticleSystem>& b) {
    b.field("duration", &ParticleSystem::duration)
        .field("loop", &ParticleSystem::loop)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .op("play", &ParticleSystem::play)
        .op("stop", &ParticleSystem::stop)
        .op("pause", &ParticleSystem::pause);
  }

 private:
  enum class State { Stopped, Playing, Paused };
  double elapsed() const;
  State state_ = State::Stopped;
  double startedAt_ = 0;  // scaled clock at the start of play
  double pausedElapsed_ = 0;
};

}  // namespace eng
