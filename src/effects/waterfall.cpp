/*
 * Sets the "_MainTex" offset from total game time on each tick instead of adding steps, so at
 * speed 0.75 it is 1.5 after 2 seconds.
 */
#include "effects/waterfall.h"

void waterfall::started() { WF_renderer = object().getComponent<eng::Renderer>(); }

void waterfall::tick() {
  eng::Renderer* r = WF_renderer.get();
  if (!r) return;
  // The offset grows without bound: the texture repeats.
  r->setTextureOffset("_MainTex", eng::Vec2(0, eng::gameTime().time() * WF_speed));
}

void waterfall::bind(eng::ClassBinder<waterfall>& b) {
  b.field("WF_speed", &waterfall::WF_speed).field("WF_renderer", &waterfall::WF_renderer);
}
