#pragma once
// The fighting game's global sound-effect and music player. Sounds are
// played by name from `sounds` (each play picks one of the item's clips at
// random; volume = item volume x the settings' SFXVolume) and music by name
// from `music` on the player's own AudioSource (x MusicVolume).
//
// The free functions below reach the one active AudioPlayer of the loaded
// scenes and do nothing when there is none.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/component.h"
#include "packages/brawler/game_settings.h"

namespace brawler {

struct AudioItem {
  std::string name;
  float volume = 1;
  // A play at a position is skipped when fewer seconds than this have passed
  // since `lastTimePlayed`.
  float MinTimeBetweenCall = 0;
  bool loop = false;
  std::vector<std::shared_ptr<const eng::AudioClip>> clip;
  // Scaled seconds since the start, at the last play at a position.
  float lastTimePlayed = 0;

  static void reflect(eng::RecordBinder<AudioItem>& b) {
    b.field("name", &AudioItem::name)
        .field("volume", &AudioItem::volume)
        .field("MinTimeBetweenCall", &AudioItem::MinTimeBetweenCall)
        .field("loop", &AudioItem::loop)
        .field("clip", &AudioItem::clip)
        .field("lastTimePlayed", &AudioItem::lastTimePlayed);
  }
};

class AudioPlayer : public eng::ScriptComponent {
 public:
  std::vector<AudioItem> sounds;
  std::vector<AudioItem> music;

  // At the listener (the main camera, else the origin). A missing name logs
  // "no sfx found with name: " + name.
  void PlaySFX(std::string name);
  void PlaySFXAtPosition(std::string name, eng::Vec3 position);
  // Starts the named track on this object's AudioSource, replacing the one
  // playing. A missing name logs "no music found with name: " + name.
  void PlayMusic(std::string name);

  void created() override;

  static void bind(eng::ClassBinder<AudioPlayer>& b);

 private:
  AudioItem* find(std::vector<AudioItem>& list, const std::string& name);
  std::shared_ptr<const eng::AudioClip> pick(const AudioItem& item);
  GameSettings settings_;
};

void playSFX(const std::string& name);
void playSFXAtPosition(const std::string& name, eng::Vec3 position);
void playMusic(const std::string& name);

}  // namespace brawler
