#pragma once
// The legacy clip player: a list of named clips with lengths (from scene
// data or code), one playing at a time in scaled time. A clip ends once its
// length has passed unless it loops; a looping clip plays until `stop` or
// another `play`. Disabling the component stops it.
//
// `play(name)` of a name not in `clips` returns false and logs a line naming
// the object and the clip. Only an active, enabled Animation plays: otherwise
// `play` logs a warning and returns false. A clip whose length is negative
// or not a number is logged and plays as 0 s (over at once).

#include <map>
#include <string>
#include <vector>

#include "engine/reflect/class_info.h"

namespace eng {

struct AnimationClipInfo {
  std::string name;
  float length = 0;  // scaled seconds
  bool loop = false;

  static void reflect(RecordBinder<AnimationClipInfo>& b) {
    b.field("name", &AnimationClipInfo::name)
        .field("length", &AnimationClipInfo::length)
        .field("loop", &AnimationClipInfo::loop);
  }
};

class Animation : public Component {
 public:
  std::vector<AnimationClipInfo> clips;
  // The clip `play()` and `playAutomatically` use; empty: the first of `clips`.
  std::string clip;
  bool playAutomatically = true;

  bool play();
  bool play(const std::string& name);
  void stop();
  bool isPlaying() const;
  bool isPlaying(const std::string& name) const;
  // The clip playing now; empty when none is.
  std::string currentClip() const;
  // Times `name` started playing.
  int playCount(const std::string& name) const;
  // The first clip of that name, or null.
  const AnimationClipInfo* findClip(const std::string& name) const;

  void enabled() override;
  void disabled() override { stop(); }

  static void bind(ClassBinder<Animation>& b);

 private:
  std::string playing_;  // name of the clip started last; empty after stop
  float length_ = 0;
  bool loop_ = false;
  double startedAt_ = 0;  // scaled time
  std::map<std::string, int> plays_;
};

}  // namespace eng
