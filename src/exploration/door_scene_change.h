#pragma once
// A door's trigger volume. When the player's collider enters it the door
// fires once for this scene visit: it sets "Fade" on the fade animator, and
// in the world (build index 1) records on the manager where the player comes
// back (two units in front of the door, at the height it entered, turned
// like the door) and, for a door tagged "House", the kind of house behind it.
// One second of scaled time later it loads `level_id`.

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "exploration/game_manager.h"
#include "exploration/house_types.h"

class Door_SceneChange : public eng::ScriptComponent {
 public:
  eng::Ref<eng::Animator> _animator;
  int32_t level_id = 0;
  HouseTypesEnum HouseType = HouseTypesEnum::BigHouse;

  void started() override;
  void zoneEntered(eng::Collider& Col) override;

  static void bind(eng::ClassBinder<Door_SceneChange>& b);

 private:
  eng::TimedRoutine PlayOneShot();

  bool canFade = true;
  eng::Ref<GameManager> gameManager;
};
