/*
 * Plays named clips by bookkeeping alone: `play` checks the request and stores the clip's name,
 * length, loop flag and start time. Nothing runs per frame; `isPlaying` works out from the scaled
 * clock whether the clip is over, and `currentClip` relies on that answer. Enabling may start a
 * clip, and `stop` forgets the name but keeps the play counts.
 */
#include "engine/animation/animation.h"

#include <climits>
#include <cmath>

#include "engine/core/report.h"
#include "engine/engine.h"
#include "engine/time/time.h"

namespace eng {

void Animation::bind(ClassBinder<Animation>& b) {
  b.field("clips", &Animation::clips)
      .field("clip", &Animation::clip)
      .field("playAutomatically", &Animation::playAutomatically)
      .op("Play", static_cast<bool (Animation::*)()>(&Animation::play))
      .op("Play", static_cast<bool (Animation::*)(const std::string&)>(&Animation::play))
      .op("Stop", &Animation::stop)
      .property("isPlaying", static_cast<bool (Animation::*)() const>(&Animation::isPlaying));
}

const AnimationClipInfo* Animation::findClip(const std::string& name) const {
  for (const auto& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

void Animation::enabled() {
  // With no clip at all this stays quiet, where `play()` would log a report.
  if (playAutomatically && (!clip.empty() || !clips.empty())) play();
}

bool Animation::play() {
  if (!clip.empty()) return play(clip);
  if (clips.empty()) {
    report({.module = "Animation", .place = object().path(), .message = "no clip to play"});
    return false;
  }
  return play(clips.front().name);
}

bool Animation::play(const std::string& name) {
  const AnimationClipInfo* c = findClip(name);
  if (!c) {
    report({.module = "Animation", .place = object().path(), .message = "no clip named \"" + name + "\""});
    return false;
  }
  // All refusals come before any state is written, so a refused call leaves the current clip
  // playing.
  if (!isActiveAndEnabled()) {
    report({.level = LogLevel::Warning,
            .module = "Animation",
            .place = object().path(),
            .message = "can not play \"" + name + "\" while disabled"});
    return false;
  }
  float length = c->length;
  // The negated comparison also catches NaN, which fails every ordered comparison; infinity needs
  // its own test.
  if (!(length >= 0) || std::isinf(length)) {
    report({.module = "Animation",
            .place = object().path(),
            .message = "clip \"" + name + "\" has a bad length; played as 0 s"});
    length = 0;
  }
  playing_ = name;
  // Length and loop flag are copied, so later edits to `clips` do not change a play under way.
  length_ = length;
  loop_ = c->loop;
  startedAt_ = gameTime().timePrecise();
  int& n = plays_[name];
  // The count stops at INT_MAX because signed overflow is undefined.
  if (n < INT_MAX) ++n;
  return true;
}

void Animation::stop() { playing_.clear(); }

bool Animation::isPlaying() const {
  if (playing_.empty()) return false;
  // A looping clip of zero length never counts as playing.
  if (loop_) return length_ > 0;
  // A 2 s clip started at 10 is over once the clock reaches 12 less `kClockSlack`.
  return gameTime().timePrecise() - startedAt_ + kClockSlack < length_;
}

bool Animation::isPlaying(const std::string& name) const { return playing_ == name && isPlaying(); }

// `playing_` still holds the name after a clip runs out, hence the check.
std::string Animation::currentClip() const { return isPlaying() ? playing_ : std::string(); }

int Animation::playCount(const std::string& name) const {
  auto it = plays_.find(name);
  return it == plays_.end() ? 0 : it->second;
}

}  // namespace eng
