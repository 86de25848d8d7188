#pragma once
// The driving mode's sound board: button click, level success and failure
// jingles, gear shift and horn, each a one-shot on one audio source so the
// sounds overlap and never cut each other off.
//
// Every driving scene carries one on its object named "Main Camera"; callers
// reach it through `Instance()`, which is null in a scene without one (the
// caller then plays nothing).

#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "engine/resources/resources.h"

class AudioScript : public eng::ScriptComponent {
 public:
  using Clip = std::shared_ptr<const eng::AudioClip>;
  Clip BtnClip;
  Clip hrnClip;
  Clip gear;
  Clip SuccessClip;
  Clip FailClip;
  eng::Ref<eng::AudioSource> audioPlay;
  // Held for the scene; nothing plays through them.
  eng::Ref<eng::AudioSource> audioplaytrain;
  eng::Ref<eng::AudioSource> SuccessClip1;
  eng::Ref<eng::AudioSource> FailClip1;

  // The board of the loaded scene, found again after a scene load.
  static AudioScript* Instance();

  void ButtonSound();
  void LevelsuccessSound();
  void LevelFailSound();
  void gearSound();
  void HornSound();

  static void bind(eng::ClassBinder<AudioScript>& b);

 private:
  void playOnce(const Clip& clip);
  static inline eng::Ref<AudioScript> instance;
};
