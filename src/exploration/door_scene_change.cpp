/*
 * Changes the scene when the player walks into the door's volume. The manager is looked up at
 * start; entering then triggers the fade, stores the return place and starts the routine that
 * waits and loads.
 */
#include "exploration/door_scene_change.h"

void Door_SceneChange::started() {
  eng::SceneObject* o = eng::engine().find("__GameManager");
  gameManager = o ? o->getComponent<GameManager>() : nullptr;
}

void Door_SceneChange::zoneEntered(eng::Collider& Col) {
  if (!Col.object().compareTag("Player") || !canFade) return;
  // Cleared before anything else, so entering again during the wait starts no second load.
  canFade = false;
  if (eng::Animator* a = _animator.get()) a->setTrigger("Fade");
  if (eng::engine().activeSceneIndex() == GameManager::kWorldIndex) {
    if (GameManager* gm = gameManager.get()) {
      const eng::Vec3 door = object().position();
      const eng::Vec3 fwd = object().forward();
      // A door at x 5, z 10 facing (0, 0, 1) gives x 5, z 12.
      gm->LastDoor = {door.x + 2 * fwd.x, Col.object().position().y, door.z + 2 * fwd.z};
      gm->PlayerRotation = object().rotation();
      if (object().compareTag("House")) gm->HouseTypeTarget = HouseType;
    }
  }
  startRoutine(PlayOneShot());
}

eng::TimedRoutine Door_SceneChange::PlayOneShot() {
  co_await eng::waitSeconds(1.0f);
  eng::engine().loadScene(level_id);
}

void Door_SceneChange::bind(eng::ClassBinder<Door_SceneChange>& b) {
  b.field("_animator", &Door_SceneChange::_animator)
      .field("level_id", &Door_SceneChange::level_id)
      .privateField("canFade", &Door_SceneChange::canFade)
      .privateField("gameManager", &Door_SceneChange::gameManager)
      .field("HouseType", &Door_SceneChange::HouseType);
}
