#pragma once
// The temple's traps. Each sits on an object with a trigger volume.
//
// `SpikesCeiling` drops once when the player walks under it: its sound plays,
// "Enable" is set on the spikes' animator, and the component removes itself
// ten seconds later (the spikes stay).
// `SpikesDeath` is a spike pit: every time the player touches it the screen
// flashes red ("Fade" on `FadeRed`) and the player is put back at `Spawn`
// (position only).
// `SarcophagusTrigger` opens the sarcophagus once for whatever enters first:
// its sound plays, "Open" is set true on the sarcophagus' animator, and the
// trigger's own object goes ten seconds later.

#include <string>

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"

class SpikesCeiling : public eng::ScriptComponent {
 public:
  eng::Ref<eng::Animator> SpikesCeilingAnimator;

  void zoneEntered(eng::Collider& col) override;

  static void bind(eng::ClassBinder<SpikesCeiling>& b);

 private:
  bool On = true;
};

class SpikesDeath : public eng::ScriptComponent {
 public:
  eng::Ref<eng::Animator> FadeRed;
  eng::Ref<eng::SceneObject> Spawn;

  void zoneEntered(eng::Collider& Col) override;

  static void bind(eng::ClassBinder<SpikesDeath>& b);

 private:
  eng::TimedRoutine PlayOneShot(std::string paramName);
};

class SarcophagusTrigger : public eng::ScriptComponent {
 public:
  eng::Ref<eng::Animator> Sarcophagus;
  bool canOpen = true;

  void zoneEntered(eng::Collider& other) override;

  static void bind(eng::ClassBinder<SarcophagusTrigger>& b);
};
