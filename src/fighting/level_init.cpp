#include "fighting/level_init.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/store/save_store.h"
#include "fighting/ui_manager.h"
#include "packages/brawler/audio_player.h"
#include "packages/brawler/input_manager.h"

namespace {

// Creates the stored template `name` at the origin; null when it is missing
// (the resource loader logs why).
eng::SceneObject* spawnService(const std::string& name) {
  auto t = eng::resources().getTemplate(name);
  if (!t) return nullptr;
  return eng::engine().spawn(*t, {}, eng::Quat::identity());
}

bool exists(const char* className) {
  const eng::ClassInfo* c = eng::classes().find(className);
  return c && eng::engine().findComponent(*c) != nullptr;
}

}  // namespace

void LevelInit::created() {
  eng::SaveStore& s = eng::store();
  s.setInt("unlock" + std::to_string(0), 1);
  if (eng::engine().activeSceneName() != "CharacterSelection") buildArena();

  if (auto loaded = brawler::GameSettings::load()) {
    settings = *loaded;
    eng::gameTime().setTimeScale(settings.timeScale);
    eng::gameTime().setTargetFrameRate(settings.framerate);
  }
  if (!eng::engine().findComponent<brawler::AudioPlayer>() && createAudioPlayer)
    audioplayer = spawnService("AudioPlayer");
  if (!eng::engine().findComponent<brawler::InputManager>() && createInputManager) spawnService("InputManager");
  if (!UIManager::instance() && createUI) spawnService("UI");
  // The follow camera is looked up by its registered name: any camera rig of
  // that class counts.
  if (!exists("CameraFollow") && createGameCamera) spawnService("GameCamera");
  if (playMusic && createAudioPlayer) scheduleCall("PlayMusic", 1.0f);
  if (!showMenuAtStart.empty()) ShowMenuAtStart();
}

void LevelInit::buildArena() {
  eng::SaveStore& s = eng::store();
  const int arenas = static_cast<int>(std::min<size_t>(level.size(), INT32_MAX));
  const int32_t stored = s.getInt("repeatlevel");
  if (s.getInt("levelfailed") != 0 && stored >= 0 && stored < arenas) {
    randomlevel = stored;
  } else {
    randomlevel = eng::random().range(0, arenas);
    s.setInt("repeatlevel", randomlevel);
  }
  if (randomlevel < arenas && level[static_cast<size_t>(randomlevel)])
    eng::engine().spawn(*level[static_cast<size_t>(randomlevel)]);
  else
    eng::logWarning("LevelInit: no arena in `level` to build the fight on");

  const int32_t selected = s.getInt("selectedlevel");
  if (selected < 0 || enemies.empty()) return;
  const size_t set = std::min(static_cast<size_t>(selected), enemies.size() - 1);
  if (enemies[set]) eng::engine().spawn(*enemies[set], kEnemySetPosition, eng::Quat::identity());
}

void LevelInit::started() {
  players.clear();
  for (eng::SceneObject* p : eng::engine().findAllWithTag("Player")) players.push_back(p);
}

void LevelInit::PlayMusic() {
  if (!audioplayer) return;
  if (auto* player = audioplayer->getComponent<brawler::AudioPlayer>()) player->PlayMusic(LevelMusic);
}

void LevelInit::PlayMusic1() { PlayMusic(); }

void LevelInit::ShowMenuAtStart() {
  if (UIManager* ui = UIManager::instance()) ui->ShowMenu(showMenuAtStart);
}

void LevelInit::bind(eng::ClassBinder<LevelInit>& b) {
  b.field("LevelMusic", &LevelInit::LevelMusic)
      .field("showMenuAtStart", &LevelInit::showMenuAtStart)
      .field("playMusic", &LevelInit::playMusic)
      .field("createUI", &LevelInit::createUI)
      .field("createInputManager", &LevelInit::createInputManager)
      .field("createAudioPlayer", &LevelInit::createAudioPlayer)
      .field("createGameCamera", &LevelInit::createGameCamera)
      .field("audioplayer", &LevelInit::audioplayer)
      .field("settings", &LevelInit::settings)
      .field("level", &LevelInit::level)
      .field("enemies", &LevelInit::enemies)
      .field("randomlevel", &LevelInit::randomlevel)
      .field("players", &LevelInit::players)
      .op("PlayMusic", &LevelInit::PlayMusic)
      .op("PlayMusic1", &LevelInit::PlayMusic1)
      .op("ShowMenuAtStart", &LevelInit::ShowMenuAtStart);
}
