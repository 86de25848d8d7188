#include "fighting/game_over_scrn.h"

#include "ads/adsmanager.h"
#include "engine/core/random.h"
#include "engine/engine.h"
#include "engine/math/quat.h"
#include "engine/store/save_store.h"
#include "packages/brawler/audio_player.h"
#include "packages/brawler/events.h"
#include "packages/brawler/flicker.h"

namespace {

void setNumber(const eng::Ref<eng::Text>& label, int32_t n) {
  if (eng::Text* t = label.get()) t->text = std::to_string(n);
}

// The five tallies: drawn 0 or 1 each, in order, and shown.
template <class Screen>
void drawTallies(Screen& s) {
  int32_t* values[] = {&s.ch, &s.ch2, &s.ch3, &s.ch4, &s.ch5};
  for (int32_t* v : values) *v = eng::random().range(0, 2);
  setNumber(s.china, s.ch);
  setNumber(s.brazil, s.ch2);
  setNumber(s.pak, s.ch3);
  setNumber(s.india, s.ch4);
  setNumber(s.german, s.ch5);
}

}  // namespace

void GameOverScrn::bind(eng::ClassBinder<GameOverScrn>& b) {
  b.field("text", &GameOverScrn::text)
      .field("coins", &GameOverScrn::coins)
      .field("diamond", &GameOverScrn::diamond)
      .field("gun", &GameOverScrn::gun)
      .field("rod", &GameOverScrn::rod)
      .field("china", &GameOverScrn::china)
      .field("brazil", &GameOverScrn::brazil)
      .field("pak", &GameOverScrn::pak)
      .field("india", &GameOverScrn::india)
      .field("german", &GameOverScrn::german)
      .field("ch", &GameOverScrn::ch)
      .field("ch2", &GameOverScrn::ch2)
      .field("ch3", &GameOverScrn::ch3)
      .field("ch4", &GameOverScrn::ch4)
      .field("ch5", &GameOverScrn::ch5)
      .field("knife", &GameOverScrn::knife)
      .field("ColorTransition", &GameOverScrn::ColorTransition)
      .field("speed", &GameOverScrn::speed)
      .field("fader", &GameOverScrn::fader)
      .privateField("restartInProgress", &GameOverScrn::restartInProgress)
      .op("RestartcurrentLevel", &GameOverScrn::RestartcurrentLevel)
      .op("RestartScene", &GameOverScrn::RestartScene)
      .op("RestartScene1", &GameOverScrn::RestartScene1);
}

void GameOverScrn::enabled() {
  if (adsmanager* ads = adsmanager::instence.get()) ads->showinterstitial();
  brawler::inputEvents().combat.add(*this, [this](brawler::INPUTACTION a) { InputEvent(a); });
  drawTallies(*this);
  eng::SaveStore& s = eng::store();
  setNumber(coins, s.getInt("coins"));
  setNumber(diamond, s.getInt("diamond"));
  setNumber(gun, s.getInt("gunhit"));
  setNumber(rod, s.getInt("rodhit"));
  setNumber(knife, s.getInt("knifehit"));
}

void GameOverScrn::disabled() { brawler::inputEvents().combat.remove(*this); }

void GameOverScrn::InputEvent(brawler::INPUTACTION action) {
  if (action == brawler::INPUTACTION::PUNCH || action == brawler::INPUTACTION::KICK) RestartLevel();
}

bool GameOverScrn::beginRestart() {
  if (restartInProgress) return false;
  restartInProgress = true;
  brawler::playSFX("ButtonStart");
  if (auto* f = object().getComponentInChildren<brawler::Flicker>()) f->StartFlicker();
  if (brawler::ScreenFader* f = fader.get()) f->Fade(brawler::FadeDirection::FadeOut, 0.5f, 0.5f);
  return true;
}

void GameOverScrn::RestartLevel() {
  if (!beginRestart()) return;
  scheduleCall("RestartScene", 1.0f);
}

void GameOverScrn::RestartcurrentLevel() {
  if (!beginRestart()) return;
  eng::SaveStore& s = eng::store();
  // Never below 0: a first fight lost and replayed on a fresh store would
  // otherwise have no enemies and could never be won.
  s.setInt("selectedlevel", std::max(s.getInt("currentlevel") - 1, 0));
  scheduleCall("RestartScene1", 1.0f);
}

void GameOverScrn::RestartScene() {
  restartInProgress = false;
  eng::engine().loadScene(eng::engine().activeSceneName());
}

void GameOverScrn::RestartScene1() { RestartScene(); }

void GameOverScrn::tick() {
  eng::Image* t = text.get();
  if (!t || !t->object().activeInHierarchy()) return;
  const float p = eng::mathf::pingPong(eng::gameTime().time() * speed, 1);
  t->color = ColorTransition.evaluate(p);
}

void randomenemieskilled::bind(eng::ClassBinder<randomenemieskilled>& b) {
  b.field("china", &randomenemieskilled::china)
      .field("brazil", &randomenemieskilled::brazil)
      .field("pak", &randomenemieskilled::pak)
      .field("india", &randomenemieskilled::india)
      .field("german", &randomenemieskilled::german)
      .field("ch", &randomenemieskilled::ch)
      .field("ch2", &randomenemieskilled::ch2)
      .field("ch3", &randomenemieskilled::ch3)
      .field("ch4", &randomenemieskilled::ch4)
      .field("ch5", &randomenemieskilled::ch5);
}

void randomenemieskilled::enabled() { drawTallies(*this); }
