#include "engine/render/particle_system.h"

#include <cmath>

#include "engine/engine.h"

namespace eng {

namespace {
// Same slack as the engine's own timers: a 1 s run at 60 frames per second
// ends on frame 60, whatever the rounding of the clock.
constexpr double kTimeSlack = 1e-6;
double now() { return gameTime().timePrecise(); }
}  // namespace

double ParticleSystem::elapsed() const {
  switch (state_) {
    case State::Playing:
      return now() - startedAt_;
    case State::Paused:
      return pausedElapsed_;
    case State::Stopped:
      break;
  }
  return 0;
}

bool ParticleSystem::isPlaying() const {
  if (state_ != State::Playing) return false;
  return loop || elapsed() + kTimeSlack < duration;
}

void ParticleSystem::play() {
  if (!isActiveAndEnabled() || isPlaying()) return;
  startedAt_ = now() - (state_ == State::Paused ? pausedElapsed_ : 0.0);
  state_ = State::Playing;
}

void ParticleSystem::stop() {
  state_ = State::Stopped;
  pausedElapsed_ = 0;
}

void ParticleSystem::pause() {
  if (!isPlaying()) return;
  pausedElapsed_ = elapsed();
  state_ = State::Paused;
}

float ParticleSystem::time() const {
  if (isStopped()) return 0;
  const double t = elapsed();
  if (!(duration > 0)) return 0;
  return static_cast<float>(loop ? std::fmod(t, static_cast<double>(duration)) : t);
}

void ParticleSystem::enabled() {
  if (playOnAwake) play();
}

}  // namespace eng
