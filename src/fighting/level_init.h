#pragma once
// The start of a fighting-mode scene. In the fighting level it records that
// the first fighter is owned, chooses the arena (a new random one, or the
// stored one again after a defeat) and creates the enemy set of the selected
// level; in the fighter selection ("CharacterSelection") it only records the
// first fighter. In both it then applies the settings asset, creates the
// shared services that are missing (audio player, input manager, user
// interface, follow camera) from their stored templates when asked to,
// schedules the level music and shows the first screen.
//
// Store indices are not trusted to fit the scene's lists: a stored arena
// ("repeatlevel") outside `level` draws a new arena as if no defeat were
// stored; a selected level past the last entry of `enemies` creates the
// last entry's set (the hardest); a negative one creates none.

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "packages/brawler/game_settings.h"

class LevelInit : public eng::ScriptComponent {
 public:
  std::string LevelMusic = "Music";
  std::string showMenuAtStart;
  bool playMusic = true;
  bool createUI = false;
  bool createInputManager = false;
  bool createAudioPlayer = false;
  bool createGameCamera = false;
  eng::Ref<eng::SceneObject> audioplayer;
  brawler::GameSettings settings;
  std::vector<std::shared_ptr<const eng::ObjectTemplate>> level;
  std::vector<std::shared_ptr<const eng::ObjectTemplate>> enemies;
  int32_t randomlevel = 0;
  std::vector<eng::Ref<eng::SceneObject>> players;

  // Where the enemy set of a level is placed.
  static constexpr eng::Vec3 kEnemySetPosition{-3.49f, 0, -2.91f};

  void created() override;
  void started() override;

  void PlayMusic();
  void PlayMusic1();
  void ShowMenuAtStart();

  static void bind(eng::ClassBinder<LevelInit>& b);

 private:
  void buildArena();
};
