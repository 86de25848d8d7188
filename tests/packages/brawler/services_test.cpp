// The framework's services: the input manager's two events and the audio
// player's sounds by name.

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "modules/modules.h"
#include "packages/brawler/audio_player.h"
#include "packages/brawler/events.h"
#include "packages/brawler/game_settings.h"
#include "packages/brawler/input_manager.h"

using namespace brawler;

namespace {

class BrawlerServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerModules();
    eng::classes().add<Listener>();
    eng::classes().resetStatics();
    eng::log().clear();
    game::installModules(e);
  }
  void TearDown() override { eng::classes().resetStatics(); }

  // A listener that records what it hears: "P" punch, "K" kick..., and
  // direction changes as "(x,y)".
  struct Listener : eng::ScriptComponent {
    std::string heard;
    static void bind(eng::ClassBinder<Listener>& b) { b.field("heard", &Listener::heard); }
  };

  eng::Engine e;
};

TEST_F(BrawlerServicesTest, KeysAndNamedActionsRaiseCombatEventsAndTheDirectionIsSentEveryFrame) {
  eng::SceneObject& o = e.createObject("InputManager");
  auto& im = o.addComponent<InputManager>();
  auto& l = e.createObject("L").addComponent<Listener>();
  std::string dirs;
  inputEvents().combat.add(l, [&](INPUTACTION a) { l.heard += std::to_string(static_cast<int>(a)); });
  inputEvents().direction.add(
      l, [&](eng::Vec2 d) { dirs += "(" + std::to_string(int(d.x)) + "," + std::to_string(int(d.y)) + ")"; });
  auto& in = eng::input().scripted();

  in.tapKey(eng::Key::J);
  in.pressAction("KICK");
  in.setKey(eng::Key::LeftArrow, true);
  e.frame();
  e.frame();
  in.setKey(eng::Key::LeftArrow, false);
  in.setDirection({1, 0});  // held direction wins over the keys
  in.setKey(eng::Key::W, true);
  e.frame();
  in.setDirection({0, 0});
  e.frame();
  EXPECT_EQ(l.heard, "12");
  EXPECT_EQ(dirs, "(-1,0)(-1,0)(1,0)(0,1)");

  // Joypad: keys no longer count, named buttons do; the runner's actions still do.
  im.inputType = INPUTTYPE::JOYPAD;
  in.setKey(eng::Key::W, false);
  in.tapKey(eng::Key::K);
  in.tapButton(eng::InputButton::Jump);
  in.pressAction("DEFEND");
  e.frame();
  EXPECT_EQ(l.heard, "1234");

  // A removed handler hears nothing; a removed owner's handler is dropped.
  inputEvents().combat.remove(l);
  in.pressAction("PUNCH");
  e.frame();
  EXPECT_EQ(l.heard, "1234");
  inputEvents().combat.add(l, [&](INPUTACTION) { l.heard += "x"; });
  e.remove(l.object());
  e.frame();
  in.pressAction("PUNCH");
  e.frame();
  EXPECT_EQ(inputEvents().combat.size(), 0u);
}

TEST_F(BrawlerServicesTest, TouchTypeShowsTheTouchControlsThroughTheGamesHook) {
  std::string shown;
  gameRules().touchControls = [&](bool on) { shown += on ? "show " : "hide "; };
  eng::SceneObject& o = e.createObject("InputManager");
  auto& im = o.addComponent<InputManager>();
  e.frame();
  im.inputType = INPUTTYPE::TOUCHSCREEN;
  e.frame();
  o.setActive(false);
  EXPECT_EQ(shown, "hide hide show hide ");
}

TEST_F(BrawlerServicesTest, SoundsPlayByNameScaledBySettingsAndPlaysAtAPositionRespectTheirMinimumGap) {
  auto settings = GameSettings::load();
  ASSERT_TRUE(settings.has_value());
  auto t = eng::resources().getTemplate("AudioPlayer");
  ASSERT_TRUE(t);
  eng::SceneObject* p = e.spawn(*t, {}, eng::Quat::identity());
  ASSERT_NE(p, nullptr);
  auto* ap = p->getComponent<AudioPlayer>();
  ASSERT_NE(ap, nullptr);

  playSFX("Whoosh");
  playSFX("NoSuchSound");
  EXPECT_EQ(eng::log().count("no sfx found with name: NoSuchSound"), 1);
  ASSERT_EQ(eng::audio().plays().size(), 1u);
  EXPECT_EQ(eng::audio().plays()[0].clip, "Whoosh");
  EXPECT_FLOAT_EQ(eng::audio().plays()[0].volume, settings->SFXVolume);

  // PunchHit waits 0.05 s between plays at a position.
  for (int i = 0; i < 6; ++i) {
    e.frame();  // 1/60 s each
    playSFXAtPosition("PunchHit", {1, 0, 0});
  }
  EXPECT_EQ(eng::audio().playCount("PunchHit"), 2);  // at 0.05 and 0.1 (not before the first gap)

  playMusic("Music");
  auto* src = p->getComponent<eng::AudioSource>();
  EXPECT_TRUE(src->isPlaying());
  EXPECT_TRUE(src->loop());
  EXPECT_FLOAT_EQ(src->volume(), settings->MusicVolume);
}

TEST_F(BrawlerServicesTest, AHandlerAddedDuringARaiseWaitsAndOneRemovedDuringItIsNotCalled) {
  auto& a = e.createObject("A").addComponent<Listener>();
  auto& b = e.createObject("B").addComponent<Listener>();
  auto& c = e.createObject("C").addComponent<Listener>();
  auto& d = e.createObject("D").addComponent<Listener>();
  HandlerList<int> list;
  std::string heard;
  bool first = true;
  auto hear = [&](const char* who) { return [&heard, who](int n) { heard += who + std::to_string(n); }; };
  list.add(a, [&](int n) {
    heard += "a" + std::to_string(n);
    if (!first) return;
    first = false;
    list.remove(b);           // not called in this raise
    list.add(d, hear("d"));   // waits for the next one
    list.add(a, [&](int m) {  // a replaces itself: it goes last, and not again now
      heard += "A" + std::to_string(m);
    });
  });
  list.add(b, hear("b"));
  list.add(c, hear("c"));
  list.raise(1);
  EXPECT_EQ(heard, "a1c1");
  list.raise(2);
  EXPECT_EQ(heard, "a1c1c2d2A2");
  e.remove(c.object());
  e.frame();
  list.raise(3);
  EXPECT_EQ(heard, "a1c1c2d2A2d3A3");
  EXPECT_EQ(list.size(), 2u);
}

}  // namespace
