// The lever's hint and pull, and the three traps.

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/render.h"
#include "exploration/lever_logic.h"
#include "exploration/traps.h"
#include "modules/modules.h"

namespace {

// The name matters most here, since plays() finds a clip's plays by it.
std::shared_ptr<const eng::AudioClip> clip(const std::string& name) {
  auto c = std::make_shared<eng::AudioClip>();
  c->name = name;
  c->length = 0.5f;
  return c;
}

// Holds a tagged player and an untagged rock as the two kinds of visitor. Tests call the zone
// hooks directly with either collider, so the result depends on the script's own checks and not on
// physics contacts.
class LeverTrapsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerModules();
    game::installModules(e);
    eng::log().clear();
    player = &e.createObject("_First Person Controller");
    player->setTag("Player");
    playerCol = &player->addComponent<eng::CapsuleCollider>();
    rock = &e.createObject("Rock").addComponent<eng::BoxCollider>();
    // Keeps the rock far below the triggers, so it enters a zone only when a test says so.
    rock->object().setPosition({0, -50, 0});
  }
  eng::AudioSource& sound(eng::SceneObject& o, const std::string& name) {
    auto& s = o.addComponent<eng::AudioSource>();
    // With automatic playing off, a recorded play comes from the script under test.
    s.playOnAwake = false;
    s.clip = clip(name);
    return s;
  }
  // Searches the whole record of plays, so each test gives its sound a name of its own.
  int plays(const std::string& name) {
    int n = 0;
    for (const auto& p : eng::audio().plays()) n += p.clip == name;
    return n;
  }

  // A camera at the origin looking north at the lever 10 units away.
  LeverLogic& buildLever() {
    camera = &e.createObject("PlayerCamera");
    camera->addComponent<eng::Camera>();
    eng::SceneObject& lever = e.createObject("Lever");
    lever.setPosition({0, 0, 10});
    lever.addComponent<eng::Renderer>();
    lever.addComponent<eng::SphereCollider>().isTrigger = true;
    sound(lever, "LeverPull");
    leverAnim = &lever.addComponent<eng::Animator>();
    statue = &e.createObject("Statue").addComponent<eng::Animator>();
    hint = &e.createObject("Hint").addComponent<eng::Renderer>();
    hint->object().setPosition({0, 0, -40});  // out of view: its own visibility plays no part
    hint->setEnabled(false);
    // The references below are filled in before the caller runs its first frame, so the script
    // starts with all of them set.
    auto& l = lever.addComponent<LeverLogic>();
    l.LeverAnimator = leverAnim;
    l.StatueAnimatorToEnable = statue;
    l.Player = *player;
    l.PopUp = hint->object();
    return l;
  }
  // The lever reacts to the key going up, so a single frame, which only delivers the press, would
  // not pull it.
  void releaseE() {
    eng::input().scripted().tapKey(eng::Key::E);
    e.runFrames(2);  // down, then up
  }
  // Yaw 0 faces the lever and 180 turns away. The frame is needed before the script learns that
  // its visibility changed.
  void look(float yaw) {
    camera->setEulerAngles({0, yaw, 0});
    e.frame();
  }

  eng::Engine e;
  eng::SceneObject* player = nullptr;
  eng::Collider* playerCol = nullptr;
  eng::Collider* rock = nullptr;
  eng::SceneObject* camera = nullptr;
  eng::Animator* leverAnim = nullptr;
  eng::Animator* statue = nullptr;
  eng::Renderer* hint = nullptr;
};

TEST_F(LeverTrapsTest, LeverHintShowsOnlyStrictlyInsideItsDistanceWhileTheLeverIsSeen) {
  LeverLogic& l = buildLever();
  e.frame();  // seen
  struct Case {
    float distance;
    bool shown;
  };
  // Expected values alternate, so every case after the first has to change the hint. The limit
  // itself is outside: 3.0 hides it, 2.999 shows it.
  for (Case c : {Case{3.0f, false}, Case{2.999f, true}, Case{5.0f, false}, Case{0.5f, true}}) {
    SCOPED_TRACE(c.distance);
    // The lever stands at z = 10, so a distance of 2.999 puts the player at z = 7.001.
    player->setPosition({0, 0, 10 - c.distance});
    l.zoneStayed(*rock);  // any collider staying counts; the distance is the player's
    EXPECT_EQ(hint->isEnabled(), c.shown);
  }
  // The last case left the hint on, so this shows that leaving the zone switches it off.
  l.zoneExited(*rock);
  EXPECT_FALSE(hint->isEnabled());

  player->setPosition({0, 0, 9});
  l.zoneStayed(*playerCol);
  look(180);  // the lever leaves the view: the hint goes with it
  EXPECT_FALSE(hint->isEnabled());
  // Staying close is not enough while the lever is out of view.
  l.zoneStayed(*playerCol);
  EXPECT_FALSE(hint->isEnabled());
}

TEST_F(LeverTrapsTest, ReleasingEPullsTheLeverOnlyWhileItIsSeenWhereverThePlayerStands) {
  LeverLogic& l = buildLever();
  look(180);
  // One unit away, well within the hint distance, yet the release does nothing because the lever
  // is unseen.
  player->setPosition({0, 0, 9});
  releaseE();
  EXPECT_EQ(leverAnim->triggerCount("ActivateLever"), 0);

  look(0);
  player->setPosition({0, 0, -100});  // far away
  // Held over three frames to separate the press and the hold from the release that follows.
  eng::input().scripted().setKey(eng::Key::E, true);
  e.runFrames(3);
  EXPECT_EQ(leverAnim->triggerCount("ActivateLever"), 0) << "held is not released";
  eng::input().scripted().setKey(eng::Key::E, false);
  e.frame();
  EXPECT_EQ(leverAnim->triggerCount("ActivateLever"), 1);
  EXPECT_EQ(statue->triggerCount("ActivateStatue"), 1);
  EXPECT_EQ(plays("LeverPull"), 1);

  // Pulled for good: no second pull, and no hint even after the lever leaves
  // and comes back into view.
  releaseE();
  look(180);
  look(0);
  releaseE();
  // Near and in view, which is enough to show the hint on a fresh lever; only the earlier pull
  // keeps it off.
  player->setPosition({0, 0, 9});
  l.zoneStayed(*playerCol);
  EXPECT_FALSE(hint->isEnabled());
  EXPECT_EQ(leverAnim->triggerCount("ActivateLever"), 1);
  EXPECT_EQ(statue->triggerCount("ActivateStatue"), 1);
  EXPECT_EQ(plays("LeverPull"), 1);
}

TEST_F(LeverTrapsTest, CeilingSpikesDropOnceForThePlayerAndTheTrapGoesTenSecondsLater) {
  eng::SceneObject& trap = e.createObject("SpikeCorridor");
  trap.addComponent<eng::BoxCollider>().isTrigger = true;
  sound(trap, "SpikesDrop");
  auto* spikes = &e.createObject("CeilingSpikes").addComponent<eng::Animator>();
  auto* ceiling = &trap.addComponent<SpikesCeiling>();
  ceiling->SpikesCeilingAnimator = spikes;
  // The component will be destroyed during the test. The Ref turns empty then, while the plain
  // pointer must not be used any more.
  eng::Ref<SpikesCeiling> ref(ceiling);
  e.frame();

  // The rock is ignored and does not use up the trap's single drop.
  ceiling->zoneEntered(*rock);
  EXPECT_EQ(spikes->triggerCount("Enable"), 0);
  ceiling->zoneEntered(*playerCol);
  ceiling->zoneEntered(*playerCol);
  EXPECT_EQ(spikes->triggerCount("Enable"), 1);
  EXPECT_EQ(plays("SpikesDrop"), 1);
  // The counts fit 60 frames per second: ten seconds are 600 frames, so 598 is just short of the
  // removal and 602 just past it.
  e.runFrames(598);
  EXPECT_TRUE(ref.get());
  e.runFrames(4);
  EXPECT_FALSE(ref.get()) << "the component is removed";
  EXPECT_TRUE(e.find("SpikeCorridor")) << "its object stays";
  EXPECT_TRUE(e.find("CeilingSpikes"));
}

TEST_F(LeverTrapsTest, SpikePitFlashesAndPutsThePlayerBackEveryTime) {
  eng::SceneObject& pit = e.createObject("SpikePit");
  pit.addComponent<eng::BoxCollider>().isTrigger = true;
  eng::SceneObject& spawn = e.createObject("Respawn");
  spawn.setPosition({4, 1, -2});
  // Differs from the player's yaw of 30, so a respawn that copied the rotation would be noticed.
  spawn.setEulerAngles({0, 90, 0});
  auto* flash = &e.createObject("RedFlash").addComponent<eng::Animator>();
  auto& death = pit.addComponent<SpikesDeath>();
  death.FadeRed = flash;
  death.Spawn = spawn;
  player->setEulerAngles({0, 30, 0});
  e.frame();

  death.zoneEntered(*rock);
  EXPECT_EQ(flash->triggerCount("Fade"), 0);
  EXPECT_EQ(rock->object().position(), (eng::Vec3{0, -50, 0}));
  // The second round shows that this trap rearms, unlike the other two.
  for (int i = 1; i <= 2; ++i) {
    player->setPosition({0, 0, 0});
    death.zoneEntered(*playerCol);
    EXPECT_EQ(flash->triggerCount("Fade"), i);
    EXPECT_EQ(player->position(), (eng::Vec3{4, 1, -2}));
    EXPECT_NEAR(player->eulerAngles().y, 30, 1e-3) << "the rotation stays";
    e.frame();
  }
  e.frame();
  // No routine may be left over from either round, or repeated deaths would pile them up.
  EXPECT_EQ(e.routineCount(), 0u) << "the flash routine ends a frame later";
}

TEST_F(LeverTrapsTest, AnyColliderOpensTheSarcophagusOnceAndTheTriggerGoesTenSecondsLater) {
  eng::SceneObject& trig = e.createObject("SarcophagusTrigger");
  trig.addComponent<eng::BoxCollider>().isTrigger = true;
  sound(trig, "SarcophagusOpen");
  auto* lid = &e.createObject("Sarcophagus").addComponent<eng::Animator>();
  auto& s = trig.addComponent<SarcophagusTrigger>();
  s.Sarcophagus = lid;
  e.frame();
  // The rock uses up the single opening, so the player's entry right after it changes nothing.
  s.zoneEntered(*rock);
  s.zoneEntered(*playerCol);
  EXPECT_EQ(lid->getBool("Open"), true);
  // The bool would read true after a second opening as well; the count of writes proves there was
  // just one.
  EXPECT_EQ(lid->setCount("Open"), 1);
  EXPECT_EQ(plays("SarcophagusOpen"), 1);
  EXPECT_FALSE(s.canOpen);
  e.runFrames(602);
  // Here the whole trigger object goes, whereas the spike trap loses only its component.
  EXPECT_FALSE(e.find("SarcophagusTrigger"));
  EXPECT_TRUE(e.find("Sarcophagus"));
}

}  // namespace
