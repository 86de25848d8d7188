/*
 * Paints each set marker that has a renderer opaque red, once at start; the checkpoint count is
 * only bound here, not changed.
 */
#include "driving/level_parkings.h"

#include "engine/render/renderer.h"

void LevelParkings::started() {
  for (const auto& p : Points)
    if (p)
      if (eng::Renderer* r = p->getComponent<eng::Renderer>()) r->setColor(eng::Rgba(1, 0, 0, 1));
}

void LevelParkings::bind(eng::ClassBinder<LevelParkings>& b) {
  b.field("Points", &LevelParkings::Points).staticField("NextPoint", &LevelParkings::NextPoint);
}
