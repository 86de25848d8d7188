#pragma once
// The level-end screens ("LevelComplete", "GameOver"): each showing offers
// an interstitial ad, fills the labels from the store and with random
// tallies, and listens to the combat input: a punch or a kick restarts the
// fighting scene after a flicker and a fade (the next level after a win,
// the same one after a defeat); the replay button plays the level just won
// again. `randomenemieskilled` shows only the tallies.

#include "engine/reflect/class_info.h"
#include "engine/scene/component.h"
#include "engine/ui/color_gradient.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "packages/brawler/screen_fader.h"
#include "packages/brawler/types.h"

class GameOverScrn : public eng::ScriptComponent {
 public:
  eng::Ref<eng::Image> text;
  eng::Ref<eng::Text> coins;
  eng::Ref<eng::Text> diamond;
  eng::Ref<eng::Text> gun;
  eng::Ref<eng::Text> rod;
  eng::Ref<eng::Text> china;
  eng::Ref<eng::Text> brazil;
  eng::Ref<eng::Text> pak;
  eng::Ref<eng::Text> india;
  eng::Ref<eng::Text> german;
  int32_t ch = 0;
  int32_t ch2 = 0;
  int32_t ch3 = 0;
  int32_t ch4 = 0;
  int32_t ch5 = 0;
  eng::Ref<eng::Text> knife;
  eng::ColorGradient ColorTransition;
  float speed = 3.5f;
  eng::Ref<brawler::ScreenFader> fader;

  void enabled() override;
  void disabled() override;
  void tick() override;

  void RestartcurrentLevel();
  void RestartScene();
  void RestartScene1();

  static void bind(eng::ClassBinder<GameOverScrn>& b);

 private:
  void InputEvent(brawler::INPUTACTION action);
  void RestartLevel();
  // Steps shared by both restarts; false when one is already pending.
  bool beginRestart();
  bool restartInProgress = false;
};

class randomenemieskilled : public eng::ScriptComponent {
 public:
  eng::Ref<eng::Text> china;
  eng::Ref<eng::Text> brazil;
  eng::Ref<eng::Text> pak;
  eng::Ref<eng::Text> india;
  eng::Ref<eng::Text> german;
  int32_t ch = 0;
  int32_t ch2 = 0;
  int32_t ch3 = 0;
  int32_t ch4 = 0;
  int32_t ch5 = 0;

  void enabled() override;

  static void bind(eng::ClassBinder<randomenemieskilled>& b);
};
