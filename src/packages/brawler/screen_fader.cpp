#include "packages/brawler/screen_fader.h"

#include "engine/math/quat.h"

namespace brawler {

namespace {
void setAlpha(eng::Image& img, float a) { img.color.a = a; }
}  // namespace

void ScreenFader::Fade(FadeDirection direction, float duration, float delay) {
  if (!image) return;
  startRoutine(FadeRoutine(direction, duration, delay));
}

eng::TimedRoutine ScreenFader::FadeRoutine(FadeDirection direction, float duration, float delay) {
  // A zero delay starts in this very call, so the first value is up before
  // the caller's next step (a scene load half a second later must find the
  // fade under way).
  if (delay > 0) co_await eng::waitSeconds(delay);
  const float from = direction == FadeDirection::FadeIn ? 1.0f : 0.0f;
  const float to = 1.0f - from;
  if (!image) co_return;
  image->setEnabled(true);
  setAlpha(*image, from);
  float elapsed = 0;
  // Written so that a duration of 0 or one that is not a number ends at once.
  while (elapsed < duration) {
    co_await eng::waitFrame();
    if (!image) co_return;
    elapsed += eng::gameTime().deltaTime();
    setAlpha(*image, eng::mathf::lerp(from, to, elapsed / duration));
  }
  if (!image) co_return;
  setAlpha(*image, to);
  if (direction == FadeDirection::FadeIn) image->setEnabled(false);
}

void ScreenFader::bind(eng::ClassBinder<ScreenFader>& b) {
  b.field("image", &ScreenFader::image).op("Fade", &ScreenFader::Fade);
}

}  // namespace brawler
