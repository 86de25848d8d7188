/*
 * Tracks which object is under the mouse and which one is pressed, and calls the pointer hooks on
 * their components. Each pass picks by ray cast, settles exit and enter first, then handles press
 * and release, so a press goes to the object just entered.
 */
#include "engine/input/pointer_service.h"

#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/live_components.h"

namespace eng {

SceneObject* PointerService::pick() const {
  Camera* cam = mainCamera();
  auto* world = engine().service<PhysicsWorld>();
  auto* in = engine().service<InputService>();
  if (!cam || !world || !in) return nullptr;
  const Vec3 m = in->mousePosition();
  const Ray ray = cam->screenPointToRay(Vec2{m.x, m.y});
  // Objects moved by code since the last step are where the player sees them.
  world->syncTransforms();
  RaycastHit hit;
  // The camera's culling mask narrows the default pick mask: a layer must be in both to be hit.
  const int mask = PhysicsWorld::defaultPickMask() & cam->cullingMask;
  if (!world->raycastFromScreen(ray, hit, cam->farClip, mask)) return nullptr;
  return hit.object;
}

void PointerService::pointerPhase() {
  SceneObject* now = pick();
  if (now != hovered_.get()) {
    if (SceneObject* old = hovered_.get()) forEachLiveComponent(*old, [](Component& c) { c.pointerExited(); });
    hovered_ = Ref<SceneObject>(now);
    // An exit hook may have removed or switched off the new object.
    if (now && hovered_) forEachLiveComponent(*now, [](Component& c) { c.pointerEntered(); });
  }
  auto* in = engine().service<InputService>();
  if (!in) return;
  // Tests `hovered_` rather than `now`, because the enter hooks above may have removed the object.
  if (in->getMouseButtonDown(0) && hovered_) {
    pressed_ = hovered_;
    forEachLiveComponent(*pressed_, [](Component& c) { c.pointerPressed(); });
  }
  if (in->getMouseButtonUp(0) && pressed_) {
    SceneObject* o = pressed_.get();
    // Cleared before the hooks run, so `pressed()` is already null inside `pointerReleased`.
    pressed_ = Ref<SceneObject>();
    forEachLiveComponent(*o, [](Component& c) { c.pointerReleased(); });
  }
}

void PointerService::reset() {
  hovered_ = Ref<SceneObject>();
  pressed_ = Ref<SceneObject>();
}

PointerService& installPointer(Engine& e) {
  if (auto* s = e.service<PointerService>()) return *s;
  return e.addService(std::make_unique<PointerService>());
}

}  // namespace eng
