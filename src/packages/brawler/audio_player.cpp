/*
 * Plays named sounds and music from two lists of items. A request finds its item by exact name,
 * picks one of its clips at random and multiplies the item's volume by the matching setting.
 * Sounds are played at a point, while music runs through one audio source on this object. The free
 * functions at the end pass requests to the first registered player and do nothing without one.
 */
#include "packages/brawler/audio_player.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/engine.h"
#include "engine/scene/scene_object.h"
#include "packages/brawler/instances.h"

namespace brawler {

void AudioPlayer::bind(eng::ClassBinder<AudioPlayer>& b) {
  b.field("sounds", &AudioPlayer::sounds)
      .field("music", &AudioPlayer::music)
      .op("PlaySFX", &AudioPlayer::PlaySFX)
      .op("PlaySFXAtPosition", &AudioPlayer::PlaySFXAtPosition)
      .op("PlayMusic", &AudioPlayer::PlayMusic);
}

void AudioPlayer::created() {
  instances().add(*this);
  // The settings are copied once, so the volumes stay as they were when the player was created. If
  // none load, settings_ keeps its initial values.
  if (auto s = GameSettings::load()) settings_ = *s;
}

// The first item of a name wins. The pointer leads into the list itself, so a play time written
// through it is kept, but it must not be held while the list changes size.
AudioItem* AudioPlayer::find(std::vector<AudioItem>& list, const std::string& name) {
  for (AudioItem& i : list)
    if (i.name == name) return &i;
  return nullptr;
}

std::shared_ptr<const eng::AudioClip> AudioPlayer::pick(const AudioItem& item) {
  if (item.clip.empty()) return nullptr;
  // Relies on range leaving out its upper bound: three clips give index 0, 1 or 2. An empty list
  // has no valid index and is turned away above.
  return item.clip[static_cast<size_t>(eng::random().range(0, static_cast<int>(item.clip.size())))];
}

void AudioPlayer::PlaySFX(std::string name) {
  AudioItem* item = find(sounds, name);
  if (!item) {
    eng::logInfo("no sfx found with name: " + name);
    return;
  }
  eng::SceneObject* cam = eng::engine().findWithTag("MainCamera");
  // The sound is placed at the main camera, or at the origin when there is none.
  // MinTimeBetweenCall is not applied on this path.
  if (auto c = pick(*item))
    eng::AudioSource::playClipAtPoint(c, cam ? cam->position() : eng::Vec3{}, item->volume * settings_.SFXVolume);
}

void AudioPlayer::PlaySFXAtPosition(std::string name, eng::Vec3 position) {
  AudioItem* item = find(sounds, name);
  if (!item) {
    eng::logInfo("no sfx found with name: " + name);
    return;
  }
  const float now = eng::gameTime().time();
  // The limit belongs to the item, not to the position: with a minimum of 0.1, calls at 5.00 and
  // 5.05 play once even if they are far apart. A refused call leaves the stored time alone, so a
  // steady stream of calls still gets through at intervals.
  if (now - item->lastTimePlayed < item->MinTimeBetweenCall) return;
  item->lastTimePlayed = now;
  if (auto c = pick(*item)) eng::AudioSource::playClipAtPoint(c, position, item->volume * settings_.SFXVolume);
}

void AudioPlayer::PlayMusic(std::string name) {
  AudioItem* item = find(music, name);
  if (!item) {
    eng::logInfo("no music found with name: " + name);
    return;
  }
  auto c = pick(*item);
  if (!c) return;
  auto* src = object().getComponent<eng::AudioSource>();
  // The source is made on first use and kept, so a new track takes over from the old one. With
  // playOnAwake off, the music starts at play below, after its clip, loop and volume are set.
  if (!src) {
    src = &object().addComponent<eng::AudioSource>();
    src->playOnAwake = false;
  }
  src->clip = c;
  src->setLoop(item->loop);
  src->setVolume(item->volume * settings_.MusicVolume);
  src->play();
}

namespace {
// Every hit plays a sound: the player comes from the framework's lists, not a
// scene walk.
AudioPlayer* globalPlayer() {
  if (!eng::Engine::exists()) return nullptr;
  return instances().first<AudioPlayer>();
}
}  // namespace

void playSFX(const std::string& name) {
  if (AudioPlayer* p = globalPlayer()) p->PlaySFX(name);
}
void playSFXAtPosition(const std::string& name, eng::Vec3 position) {
  if (AudioPlayer* p = globalPlayer()) p->PlaySFXAtPosition(name, position);
}
void playMusic(const std::string& name) {
  if (AudioPlayer* p = globalPlayer()) p->PlayMusic(name);
}

}  // namespace brawler
