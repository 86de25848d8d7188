#pragma once
// The exploration's manager, on the boot scene's object "__GameManager".
// At start it marks its object to survive scene loads and loads the world
// (build index 1). It carries the world's return point and the kind of the
// house last entered across loads, and places "_First Person Controller"
// when a scene has loaded: in the world at `LastDoor` turned to
// `PlayerRotation` (music 0.7), in a house at the kind's spawn point (music
// 0.3). The music is the audio source on the manager's own object.
//
// The spawn points are children of the manager's object, so they survive
// with it.

#include <memory>

#include "engine/engine.h"
#include "engine/resources/resources.h"
#include "exploration/house_types.h"

class GameManager : public eng::ScriptComponent {
 public:
  // Build indices of the exploration scenes.
  static constexpr int kWorldIndex = 1;
  static constexpr int kHouseIndex = 2;
  static constexpr float kWorldMusicVolume = 0.7f;
  static constexpr float kHouseMusicVolume = 0.3f;

  eng::Vec3 LastDoor;
  eng::Quat PlayerRotation;
  eng::Ref<eng::SceneObject> BigHouseSpawn;
  eng::Ref<eng::SceneObject> MedHouseSpawn;
  eng::Ref<eng::SceneObject> SmallHouseSpawn;
  HouseTypesEnum HouseTypeTarget = HouseTypesEnum::BigHouse;
  // Held for the scenes; nothing reads them yet.
  eng::Ref<eng::SceneObject> TempleSpawn;
  eng::Ref<eng::SceneObject> PyramidSpawn;
  std::shared_ptr<const eng::AudioClip> TempleMusic;
  std::shared_ptr<const eng::AudioClip> MainMusic;

  void started() override;
  void sceneLoaded(int level) override;

  static void bind(eng::ClassBinder<GameManager>& b);

 private:
  void setMusicVolume(float v);
};
