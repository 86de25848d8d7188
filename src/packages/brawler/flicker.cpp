/*
 * Toggles an image's enabled flag from a timed routine; StartFlicker finds the image and replaces
 * any blink still running before it starts Blink.
 */
#include "packages/brawler/flicker.h"

namespace brawler {

void Flicker::StartFlicker() {
  if (!image) image = object().getComponent<eng::Image>();
  if (!image) return;
  stopAllRoutines();
  startRoutine(Blink());
}

eng::TimedRoutine Flicker::Blink() {
  // A step that is not positive would blink every frame for ever.
  const float step = interval > 0 ? interval : 0.1f;
  float elapsed = 0;
  while (elapsed < duration) {
    if (!image) break;
    image->setEnabled(!image->isEnabled());
    co_await eng::waitSeconds(step);
    // Adds the requested step, not measured time, so the number of toggles follows from interval
    // and duration alone, whatever the frame rate.
    elapsed += step;
  }
  if (image) image->setEnabled(true);
}

void Flicker::bind(eng::ClassBinder<Flicker>& b) {
  b.field("image", &Flicker::image)
      .field("interval", &Flicker::interval)
      .field("duration", &Flicker::duration)
      .op("StartFlicker", &Flicker::StartFlicker);
}

}  // namespace brawler
