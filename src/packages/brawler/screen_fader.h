#pragma once
// The screen fader: one full-screen black image whose opacity is faded.
//
// `Fade(direction, duration, delay)` waits `delay` scaled seconds, turns the
// image on and changes its colour's alpha linearly, frame by frame, over
// `duration` scaled seconds: `FadeIn` from opaque to transparent, then the
// image is turned off; `FadeOut` from transparent to opaque, and the black
// image stays up. "On" and "off" are the image component's own flag; its
// object stays as it is. Without an image nothing happens.
//
// Each call starts its own routine on this component, so a second fade while
// one runs drives the same image too (the later one's value is written last
// in a frame). The routines stop when the fader's object is deactivated;
// starting one on an inactive fader is refused by the engine with its log
// line. Both waits count scaled time: at time scale 0 a fade holds still.

#include "engine/engine.h"
#include "engine/ui/image.h"

namespace brawler {

enum class FadeDirection { FadeIn = 0, FadeOut = 1 };
inline auto enumValues(FadeDirection) {
  return std::vector<std::pair<const char*, FadeDirection>>{{"FadeIn", FadeDirection::FadeIn},
                                                            {"FadeOut", FadeDirection::FadeOut}};
}

class ScreenFader : public eng::ScriptComponent {
 public:
  eng::Ref<eng::Image> image;

  void Fade(FadeDirection direction, float duration, float delay);

  static void bind(eng::ClassBinder<ScreenFader>& b);

 private:
  eng::TimedRoutine FadeRoutine(FadeDirection direction, float duration, float delay);
};

}  // namespace brawler
