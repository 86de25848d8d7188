/*
 * Keeps one manager alive across scene loads and, once the world or the house scene is up, moves
 * the player and sets the music volume. The boot start loads the world, and sceneLoaded then acts
 * on the build index it is given. LastDoor, PlayerRotation and HouseTypeTarget carry the
 * destination between scenes, so they have to be written before the load that uses them.
 */
#include "exploration/game_manager.h"

#include "engine/audio/audio_source.h"

namespace {
const char* const kPlayerName = "_First Person Controller";
}

void GameManager::started() {
  // Booting again while an earlier manager still survives would leave two
  // managers and two music tracks playing; the new boot starts a fresh visit.
  for (GameManager* other : eng::engine().findComponents<GameManager>())
    if (other != this && other->object().survivesLoads()) eng::remove(other->object());
  // Marked before the load is requested, so that this object is still there to receive sceneLoaded
  // for the world.
  object().setSurvivesLoads(true);
  eng::engine().loadScene(kWorldIndex);
}

// A build index other than the two handled here changes neither the player nor the music.
void GameManager::sceneLoaded(int level) {
  eng::Engine& e = eng::engine();
  if (level == kWorldIndex) {
    if (eng::SceneObject* p = e.find(kPlayerName)) p->setRotation(PlayerRotation);
    if (eng::SceneObject* p = e.find(kPlayerName)) p->setPosition(LastDoor);
    setMusicVolume(kWorldMusicVolume);
  } else if (level == kHouseIndex) {
    setMusicVolume(kHouseMusicVolume);
    eng::SceneObject* spawn = nullptr;
    switch (HouseTypeTarget) {
      case HouseTypesEnum::BigHouse:
        spawn = BigHouseSpawn.get();
        break;
      case HouseTypesEnum::MedHouse:
        spawn = MedHouseSpawn.get();
        break;
      case HouseTypesEnum::SmallHouse:
        spawn = SmallHouseSpawn.get();
        break;
    }
    // A HouseTypeTarget outside the three kinds matches no case, and a spawn reference may be
    // unset. Either way the player stays where the house scene put it, with the music volume
    // already changed.
    if (!spawn) return;
    if (eng::SceneObject* p = e.find(kPlayerName)) p->setPosition(spawn->position());
  }
}

void GameManager::setMusicVolume(float v) {
  if (auto* music = object().getComponent<eng::AudioSource>()) music->setVolume(v);
}

void GameManager::bind(eng::ClassBinder<GameManager>& b) {
  b.field("LastDoor", &GameManager::LastDoor)
      .field("PlayerRotation", &GameManager::PlayerRotation)
      .field("BigHouseSpawn", &GameManager::BigHouseSpawn)
      .field("MedHouseSpawn", &GameManager::MedHouseSpawn)
      .field("SmallHouseSpawn", &GameManager::SmallHouseSpawn)
      .field("HouseTypeTarget", &GameManager::HouseTypeTarget)
      .field("TempleSpawn", &GameManager::TempleSpawn)
      .field("PyramidSpawn", &GameManager::PyramidSpawn)
      .field("TempleMusic", &GameManager::TempleMusic)
      .field("MainMusic", &GameManager::MainMusic);
}
