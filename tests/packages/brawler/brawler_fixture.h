#pragma once
// A flat floor on the real physics with fighters and enemies made from the
// shipped templates; input through the input service's named actions, as
// the scenario runner gives it.

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "modules/modules.h"
#include "packages/brawler/enemy_ai.h"
#include "packages/brawler/events.h"
#include "packages/brawler/input_manager.h"
#include "packages/brawler/player_combat.h"
#include "packages/brawler/player_movement.h"

namespace brawler_test {

class BrawlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerModules();
    eng::classes().resetStatics();
    eng::log().clear();
    game::installModules(e);
    // The framework alone: none of the game's rules.
    brawler::GameRules& rules = brawler::gameRules();
    rules.playerDied = nullptr;
    rules.weaponEquipped = nullptr;
    rules.gameOver = nullptr;
    rules.levelComplete = nullptr;
    rules.decide = nullptr;
    eng::SceneObject& floor = e.createObject("Ground");
    floor.setLayer(brawler::kGroundLayer);
    floor.setPosition({0, -0.5f, 0});
    floor.addComponent<eng::BoxCollider>().size = {100, 1, 20};
    e.createObject("InputManager").addComponent<brawler::InputManager>();
    e.spawn(*eng::resources().getTemplate("AudioPlayer"), {}, eng::Quat::identity());
  }
  void TearDown() override { eng::classes().resetStatics(); }

  eng::SceneObject& make(const std::string& templateName, eng::Vec3 at) {
    auto t = eng::resources().getTemplate(templateName);
    EXPECT_TRUE(t) << templateName;
    eng::SceneObject* o = e.spawn(*t, at, eng::Quat::identity());
    EXPECT_NE(o, nullptr);
    return *o;
  }
  // The default fighter at `at`, facing world -x (screen right).
  brawler::PlayerCombat& player(eng::Vec3 at = {}) {
    return *make("Fighting/Fighters/DefaultFighter", at).getComponent<brawler::PlayerCombat>();
  }
  // A thug that stands still (its AI off) unless told otherwise.
  brawler::EnemyAI& thug(eng::Vec3 at, bool ai = false) {
    auto& o = make("Fighting/Enemies/Thug", at);
    auto* e = o.getComponent<brawler::EnemyAI>();
    e->enableAI = ai;
    return *e;
  }
  void press(const char* action) { eng::input().scripted().pressAction(action); }
  void seconds(float s) { e.runFrames(static_cast<int>(s * 60 + 0.5f)); }
  static int hp(const eng::Component& c) { return c.object().getComponent<brawler::Health>()->currentHealth; }
  static brawler::UNITSTATE st(const eng::Component& c) {
    return c.object().getComponent<brawler::UnitState>()->currentState;
  }

  eng::Engine e;
};

}  // namespace brawler_test
