/*
 * Turns the vehicle's contacts and zone crossings into run events and passes the endings to the
 * run controller on the main camera. A crash is reported at once, a finish only after a delay.
 * Where the camera, controller or bar is missing, the step that needs it is skipped.
 */
#include "driving/player_script.h"

#include "driving/gameplay.h"
#include "driving/level_parkings.h"
#include "engine/physics/collider.h"
#include "packages/vehicles/follow_camera.h"
#include "packages/vehicles/water_drop_effect.h"

GamePlay* mainCameraGamePlay() {
  eng::SceneObject* cam = eng::engine().findWithTag("MainCamera");
  return cam ? cam->getComponent<GamePlay>() : nullptr;
}

namespace {

// Switches off one component only, so the camera object and its GamePlay stay active.
template <class C>
void disableOnMainCamera() {
  if (eng::SceneObject* cam = eng::engine().findWithTag("MainCamera"))
    if (C* c = cam->getComponent<C>()) c->setEnabled(false);
}

// A crash shares its ending with the FuelNoButton press.
void endAsCrash() {
  if (GamePlay* g = mainCameraGamePlay()) g->FuelNoButton();
}

}  // namespace

void PlayerScript::started() {
  if (img) img->setFill(1);
}

void PlayerScript::contactBegan(eng::SceneObject& other) {
  if (other.compareTag("groundPlane")) endAsCrash();
  // At 0.05 a hit, a full bar lasts for about twenty hits.
  if (other.compareTag("Obstacle") || other.compareTag("TrafficCar"))
    if (img) img->setFill(img->fill() - kDamage);
  // Tested on every contact, whatever was touched, so an empty bar can ask for the ending again.
  if (img && img->fill() <= 0) endAsCrash();
}

void PlayerScript::zoneEntered(eng::Collider& other) {
  eng::SceneObject& zone = other.object();
  if (zone.compareTag("FinishingPoint")) {
    // The arrival effect; a finish without one still finishes.
    if (eng::SceneObject* effect = zone.child(0)) effect->setActive(true);
    disableOnMainCamera<vehicles::FollowCamera>();
    // The name must match the one registered in bind.
    scheduleCall("Success", 3);
  }
  if (zone.compareTag("CheckPoint")) {
    // Switched off so that driving back through the checkpoint does not count it again.
    zone.setActive(false);
    LevelParkings::NextPoint = eng::saturatingAdd(LevelParkings::NextPoint, 1);
  }
}

void PlayerScript::zoneExited(eng::Collider& other) {
  if (other.object().compareTag("Cave")) disableOnMainCamera<vehicles::WaterDropEffect>();
}

void PlayerScript::Success() {
  eng::logInfo("Success");
  if (GamePlay* g = mainCameraGamePlay()) g->SuccessFun();
}

void PlayerScript::bind(eng::ClassBinder<PlayerScript>& b) {
  b.field("img", &PlayerScript::img).op("Success", &PlayerScript::Success);
}
