#pragma once
// A button flicker: `StartFlicker` blinks an image (the button's picture) by
// switching its own flag every `interval` scaled seconds for `duration`
// scaled seconds, then leaves it on. Starting again while it blinks starts
// over. Without an image it does nothing; `image` unset at start means the
// image on the flicker's own object.

#include "engine/engine.h"
#include "engine/ui/image.h"

namespace brawler {

class Flicker : public eng::ScriptComponent {
 public:
  eng::Ref<eng::Image> image;
  float interval = 0.1f;
  float duration = 1.0f;

  void StartFlicker();

  static void bind(eng::ClassBinder<Flicker>& b);

 private:
  eng::TimedRoutine Blink();
};

}  // namespace brawler
