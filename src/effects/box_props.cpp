/*
 * Drops a random box on a press of the emitter and clears the scene by tag on a release of the
 * other prop. The emitter keeps no list of its boxes, so a box is cleared only if its object
 * carries one of the two tags.
 */
#include "effects/box_props.h"

void BoxEmitter::pointerPressed() {
  // An emitter without boxes or a place to drop them has nothing to do.
  if (boxes.empty() || !emitter) return;
  eng::Random& rnd = eng::random();
  const TemplateRef& t = boxes[static_cast<size_t>(rnd.range(0, static_cast<int>(boxes.size())))];
  const int dx = rnd.range(-4, 4);
  const int dz = rnd.range(-4, 4);
  const int x = rnd.range(0, 360);
  const int y = rnd.range(0, 360);
  const int z = rnd.range(0, 360);
  // Tested after the draws, so an unset entry uses up as many random numbers as a spawned box.
  if (!t) return;
  eng::spawn(*t, emitter->position() + eng::Vec3(static_cast<float>(dx), 0, static_cast<float>(dz)),
             eng::Quat::euler(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)));
}

void BoxEmitter::bind(eng::ClassBinder<BoxEmitter>& b) {
  b.field("boxes", &BoxEmitter::boxes).field("emitter", &BoxEmitter::emitter);
}

void ClearScene::RemoveOldObjects() {
  for (const char* tag : {"box", "shrapnel"})
    for (eng::SceneObject* o : eng::engine().findAllWithTag(tag)) eng::remove(*o);
}

void ClearScene::bind(eng::ClassBinder<ClearScene>&) {}
