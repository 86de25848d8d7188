#pragma once
// A component that plays clips.
//
// `play()` starts `clip` from its beginning, cutting what this source's own
// play was playing; `isPlaying()` is true from then until the clip's length
// has passed in unscaled time, or, looping, until `stop()`. Paused is not
// playing. `playOneShot` adds a sound on top that nothing interrupts but
// `stop()` and the source going away; it is not part of `isPlaying()`, and
// pause does not hold it.
//
// Only an active, enabled source plays: otherwise `play`/`playOneShot` log a
// warning naming the object and do nothing. Disabling or removing the source
// stops everything on it. With `playOnAwake` set, the source plays `clip`
// each time it is enabled. `play()` without a clip does nothing, silently;
// `playOneShot` without one warns once per source; neither is recorded.

#include <memory>
#include <vector>

#include "engine/audio/audio_service.h"
#include "engine/reflect/class_info.h"

namespace eng {

class AudioSource : public Component {
 public:
  std::shared_ptr<const AudioClip> clip;
  bool playOnAwake = true;

  // 0..1 (clamped); changes reach a playing clip at once.
  float volume() const { return volume_; }
  void setVolume(float v);
  // Switching looping off lets the current pass of the clip finish.
  bool loop() const { return loop_; }
  void setLoop(bool on);

  void play();
  // `volumeScale` multiplies `volume` for this sound (>= 0).
  void playOneShot(std::shared_ptr<const AudioClip> c, float volumeScale);
  void playOneShot(std::shared_ptr<const AudioClip> c) { playOneShot(std::move(c), 1); }
  // Stops the clip and every one-shot of this source.
  void stop();
  // Holds the clip where it is; `unPause` goes on from there.
  void pause();
  void unPause();
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Seconds into the clip being played (0 when none).
  float time() const;

  // Plays `c` at `position` from a temporary object ("One shot audio") that
  // is removed once the clip has ended. Without a clip it warns once.
  static void playClipAtPoint(std::shared_ptr<const AudioClip> c, Vec3 position, float volume);
  static void playClipAtPoint(std::shared_ptr<const AudioClip> c, Vec3 position) {
    playClipAtPoint(std::move(c), position, 1);
  }

  void enabled() override;
  void disabled() override { stop(); }

  static void bind(ClassBinder<AudioSource>& b);

 private:
  struct OneShot {
    VoiceId id;
    double endsAt;  // unscaled
  };
  double clockNow() const;
  double elapsed() const;
  bool clipOver() const;
  bool refusedWhileInactive();
  void dropFinishedOneShots();

  float volume_ = 1;
  bool loop_ = false;
  std::shared_ptr<const AudioClip> playing_;  // the clip of the last play()
  VoiceId voice_ = 0;
  double startedAt_ = 0;  // unscaled time at which the clip was at 0
  bool paused_ = false;
  double pausedAt_ = 0;
  std::vector<OneShot> oneShots_;
};

}  // namespace eng
