/*
 * Copies the camera's facing each tick by aiming the object at a point ahead of itself along the
 * camera's forward.
 */
#include "cameras/look_at_cam.h"

void LookAtCam::started() { cam = eng::engine().find("PlayerCamera"); }

void LookAtCam::tick() {
  eng::SceneObject* c = cam.get();
  if (!c) return;
  object().lookAt(object().position() + c->forward(), c->up());
}

void LookAtCam::bind(eng::ClassBinder<LookAtCam>& b) { b.privateField("cam", &LookAtCam::cam); }
