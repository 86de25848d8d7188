#pragma once
// The fighting game's settings asset: the resource template "GameSettings",
// whose root carries a GameSettingsAsset. Read-only at run time.

#include <optional>

#include "engine/reflect/class_info.h"
#include "engine/scene/component.h"

namespace brawler {

struct GameSettings {
  float timeScale = 1;
  int32_t framerate = 60;
  bool showFPSCounter = false;
  float MusicVolume = 0.7f;
  float SFXVolume = 0.9f;

  // The stored asset "GameSettings"; empty when the resource is missing or
  // broken (the resource loader logs why).
  static std::optional<GameSettings> load();

  static void reflect(eng::RecordBinder<GameSettings>& b) {
    b.field("timeScale", &GameSettings::timeScale)
        .field("framerate", &GameSettings::framerate)
        .field("showFPSCounter", &GameSettings::showFPSCounter)
        .field("MusicVolume", &GameSettings::MusicVolume)
        .field("SFXVolume", &GameSettings::SFXVolume);
  }
};

// The holder of the settings in the resource template; it does nothing in a
// scene.
class GameSettingsAsset : public eng::Component {
 public:
  GameSettings settings;
  static void bind(eng::ClassBinder<GameSettingsAsset>& b) { b.field("settings", &GameSettingsAsset::settings); }
};

}  // namespace brawler
