/*
 * Turns the lever's visibility, the player's distance and the E key into a single pull.
 * canActivate follows the camera callbacks and gates both the hint and the key, while finish is
 * set by the pull and keeps becameVisible from arming the lever again.
 */
#include "exploration/lever_logic.h"

#include "engine/audio/audio_source.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"

void LeverLogic::becameVisible() {
  if (!finish) canActivate = true;
}

void LeverLogic::becameInvisible() {
  canActivate = false;
  Hide();
}

// Runs for whatever collider stays in the volume, but the distance is measured to Player: with the
// default 3, a player 2.9 away gets the hint and one exactly 3 away does not.
void LeverLogic::zoneStayed(eng::Collider&) {
  eng::SceneObject* p = Player.get();
  if (p && eng::Vec3::distance(p->position(), object().position()) < Distance && canActivate && !finish)
    Show();
  else
    Hide();
}

void LeverLogic::zoneExited(eng::Collider&) { Hide(); }

void LeverLogic::lateTick() {
  if (canActivate && eng::input().getKeyUp(eng::Key::E)) Activate();
}

void LeverLogic::Activate() {
  // finish alone only stops a later becameVisible; without this line another release of E in the
  // same view would fire the triggers again.
  canActivate = false;
  finish = true;
  if (eng::Animator* a = LeverAnimator.get()) a->setTrigger("ActivateLever");
  if (eng::Animator* a = StatueAnimatorToEnable.get()) a->setTrigger("ActivateStatue");
  if (auto* s = object().getComponent<eng::AudioSource>()) s->play();
  Hide();
}

void LeverLogic::Show() { showHint(true); }
void LeverLogic::Hide() { showHint(false); }

// Switches only the renderer, so the hint object itself stays active.
void LeverLogic::showHint(bool on) {
  eng::SceneObject* hint = PopUp.get();
  if (!hint) return;
  if (auto* r = hint->getComponent<eng::Renderer>()) r->setEnabled(on);
}

void LeverLogic::bind(eng::ClassBinder<LeverLogic>& b) {
  b.field("StatueAnimatorToEnable", &LeverLogic::StatueAnimatorToEnable)
      .field("LeverAnimator", &LeverLogic::LeverAnimator)
      .field("Player", &LeverLogic::Player)
      .privateField("Distance", &LeverLogic::Distance)
      .field("PopUp", &LeverLogic::PopUp)
      .privateField("canActivate", &LeverLogic::canActivate)
      .privateField("finish", &LeverLogic::finish);
}
