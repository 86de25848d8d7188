// The props around the explosion: the box spawner and the clear button, the
// self-removing particle effects and lights, the chance of extra particles,
// the hidden renderer and the hover button's colour fades.

#include <string>
#include <vector>

#include "effects/box_props.h"
#include "effects/button_behaviour.h"
#include "effects/effect_lifetimes.h"
#include "effects_fixture.h"

using namespace effects_test;

namespace {

class DemoPropsTest : public ExplosionTest {};

TEST_F(DemoPropsTest, BoxEmitterDropsItsBoxWithinFourUnitsAndNeverFourAhead) {
  eng::SceneObject& spawner = e.createObject("Spawner");
  eng::SceneObject& at = e.createObject("Emitter");
  // Away from the world origin and from the spawner, so offsets are right only if boxes drop at
  // the emitter object.
  at.setPosition({10, 5, -2});
  auto& em = spawner.addComponent<BoxEmitter>();
  em.boxes = {simple("Crate", "", "box")};
  em.emitter = &at;
  int lowX = 0, lowZ = 0;
  // Each axis has eight possible offsets. If they are equally likely, 200 boxes miss -4 on an axis
  // with a chance of about 3 in a million million.
  for (int i = 0; i < 200; ++i) em.pointerPressed();
  for (eng::SceneObject* b : e.findAllWithTag("box")) {
    const eng::Vec3 d = b->position() - at.position();
    EXPECT_EQ(b->name(), "Crate");
    EXPECT_EQ(d.y, 0);
    // Offsets are whole numbers from -4 to 3; the upper end of the draw is left out, so 4 does not
    // occur.
    EXPECT_TRUE(d.x >= -4 && d.x <= 3 && d.x == std::floor(d.x)) << d.x;
    EXPECT_TRUE(d.z >= -4 && d.z <= 3 && d.z == std::floor(d.z)) << d.z;
    lowX += d.x == -4;
    lowZ += d.z == -4;
  }
  EXPECT_EQ(e.findAllWithTag("box").size(), 200u);
  EXPECT_GT(lowX, 0);
  EXPECT_GT(lowZ, 0);
}

TEST_F(DemoPropsTest, ClearSceneRemovesBoxesAndShrapnelOnly) {
  auto& clear = e.createObject("Clear").addComponent<ClearScene>();
  clear.pointerReleased();  // nothing tagged yet: nothing happens
  e.frame();
  for (const char* tag : {"box", "shrapnel", "box", "Untagged", "MainCamera"}) e.createObject(tag).setTag(tag);
  eng::SceneObject& container = e.createObject("_ShrapnelContainer");
  // A tagged child inside an untagged parent: the child must go while the container stays for
  // later explosions.
  e.createObject("shrapnel", &container).setTag("shrapnel");
  eng::SceneObject& off = e.createObject("box");
  off.setTag("box");
  off.setActive(false);  // inactive objects are not found, so they stay
  clear.pointerReleased();
  e.frame();
  EXPECT_TRUE(e.findAllWithTag("box").empty());
  EXPECT_TRUE(e.findAllWithTag("shrapnel").empty());
  EXPECT_EQ(named("Untagged") + named("MainCamera") + named("_ShrapnelContainer"), 3);
  EXPECT_EQ(container.childCount(), 0u);
  EXPECT_FALSE(off.removalPending());
}

TEST_F(DemoPropsTest, DestroyParticleSystemRemovesItsObjectOnceTheEffectStops) {
  eng::SceneObject& o = e.createObject("Sparks");
  auto& ps = o.addComponent<eng::ParticleSystem>();
  ps.loop = false;
  ps.duration = 0.5f;
  o.addComponent<DestroyParticleSystem>();
  // At 60 frames a second this is a third of a second, with the effect still running. The next
  // twenty frames pass its end at 0.5 s.
  e.runFrames(20);
  EXPECT_EQ(named("Sparks"), 1);
  e.runFrames(20);
  EXPECT_EQ(named("Sparks"), 0);
}

TEST_F(DemoPropsTest, LightDecayFadesByTheFrameDurationAndRemovesTheLightBelowTheThreshold) {
  struct Case {
    // lightTime sets the rate of the fade, not its length. Each frame multiplies the intensity by
    // 1 - frame time / lightTime, so at 0.5 the first frame takes 8 to about 7.73, and the light
    // lasts 150 frames, or 2.5 s.
    float intensity, lightTime;
    int framesKept;  // frames after which the light is still there
  } cases[] = {
      {8, 0.5f, 149},  // 8 x (1 - 1/30)^n < 0.05 first at n = 150
      {0.04f, 2, 0},   // already below: gone in its first frame
      {3, 0, 0},       // no fade time: gone in the first frame with time
  };
  for (const Case& c : cases) {
    eng::SceneObject& o = e.createObject("Flash");
    o.addComponent<eng::Light>().intensity = c.intensity;
    o.addComponent<LightDecay>().lightTime = c.lightTime;
    // With framesKept at 0 no frame runs here, so the next check sees the light before its first
    // frame.
    e.runFrames(c.framesKept);
    EXPECT_EQ(named("Flash"), 1) << c.intensity;
    e.frame();
    EXPECT_EQ(named("Flash"), 0) << c.intensity;
    e.clearWorld();
  }
}

TEST_F(DemoPropsTest, LightDecayWithoutFadeTimeWaitsOutAPauseInsteadOfTurningNaN) {
  eng::SceneObject& o = e.createObject("Flash");
  auto& light = o.addComponent<eng::Light>();
  light.intensity = 3;
  o.addComponent<LightDecay>();
  // A paused frame lasts 0 s, and 0 / 0 is NaN. NaN does not compare as below the threshold, so a
  // light that took that value would never be removed.
  e.time().setTimeScale(0);
  e.runFrames(3);
  EXPECT_EQ(light.intensity, 3);
  EXPECT_EQ(named("Flash"), 1);
  e.time().setTimeScale(1);
  e.frame();
  EXPECT_EQ(named("Flash"), 0);
}

TEST_F(DemoPropsTest, GenerateParticlesSpawnsByChanceAndWarnsAboutBadChances) {
  struct Case {
    int chance;
    // A chance of 1 is expected to spawn nothing and 100 to spawn each time. A chance of -5 is
    // raised to 1, so it spawns nothing either.
    bool everSpawns, alwaysSpawns;
    const char* warning;
  } cases[] = {
      {-5, false, false, "ParticleChance is an invalid number. Clamping the value to make it valid"},
      {0, false, false, "ParticleChance is zero. Consider disabling the script since no particles will be generated"},
      {1, false, false, nullptr},
      {50, true, false, nullptr},
      {100, true, true, nullptr},
  };
  auto sparks = simple("Sparks");
  for (const Case& c : cases) {
    eng::log().clear();
    int spawned = 0;
    const int tries = 200;
    for (int i = 0; i < tries; ++i) {
      // Every try gets a new emitter, so the total reaches 200 when each of them makes its one
      // child.
      eng::SceneObject& o = e.createObject("Emitter");
      auto& g = o.addComponent<GenerateParticles>();
      g.particles = sparks;
      g.particleChance = c.chance;
      e.frame();
      spawned += static_cast<int>(o.childCount());
      if (o.childCount()) {
        EXPECT_EQ(o.child(0)->name(), "Sparks");
      }
      if (c.chance < 0) {
        EXPECT_EQ(g.particleChance, 1);
      }
      eng::remove(o);
      e.frame();
    }
    EXPECT_EQ(spawned > 0, c.everSpawns) << c.chance;
    EXPECT_EQ(spawned == tries, c.alwaysSpawns) << c.chance;
    // Both bad chances warn once per emitter, 200 times in all. The quiet cases search for the
    // word that both warnings begin with and expect none.
    EXPECT_EQ(eng::log().count(c.warning ? c.warning : "ParticleChance"), c.warning ? tries : 0) << c.chance;
  }
}

TEST_F(DemoPropsTest, DisableRendererHidesItsObjectAtStart) {
  eng::SceneObject& o = e.createObject("Hidden");
  auto& r = o.addComponent<eng::Renderer>();
  o.addComponent<DisableRenderer>();
  // Adding the component changes nothing yet; the renderer goes off in the frame that starts it.
  EXPECT_TRUE(r.isEnabled());
  e.frame();
  EXPECT_FALSE(r.isEnabled());
}

class ButtonBehaviourTest : public ExplosionTest {
 protected:
  void SetUp() override {
    ExplosionTest::SetUp();
    e.setFrameDuration(0.0625);  // exact in binary, so the fade's steps are too
    eng::SceneObject& o = e.createObject("Button");
    renderer = &o.addComponent<eng::Renderer>();
    // Black is the rest colour that an exit fades back to. With white as the over colour, the red
    // channel equals the progress of the fade.
    renderer->setColor(eng::Rgba(0, 0, 0, 1));
    // Keeps the source from playing by itself, so the plays list holds hover and click sounds
    // only.
    o.addComponent<eng::AudioSource>().playOnAwake = false;
    button = &o.addComponent<ButtonBehaviour>();
    button->overState = eng::Rgba(1, 1, 1, 1);
    button->clickState = eng::Rgba(1, 0, 0, 1);
    button->overAudio = clip("Over");
    button->clickAudio = clip("Click");
    button->fadeTime = 0.25f;
    e.frame();
  }
  float red() const { return renderer->color().r; }

  eng::Renderer* renderer = nullptr;
  ButtonBehaviour* button = nullptr;
};

// A fade of 0.25 s in frames of 0.0625 s writes t = 0, 0.25, 0.5, 0.75 and stops
// one frame short of the target.
TEST_F(ButtonBehaviourTest, FadesTowardsTheOverColourAndStopsOneFrameShort) {
  button->pointerEntered();
  // Read before any frame has run: entering writes the colour for t = 0 at once, and the five
  // frames then add their values.
  std::vector<float> reds{red()};
  for (int i = 0; i < 5; ++i) {
    e.frame();
    reds.push_back(red());
  }
  EXPECT_EQ(reds, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 0.75f, 0.75f}));
  EXPECT_EQ(plays(), (std::vector<std::string>{"Over"}));
}

TEST_F(ButtonBehaviourTest, PressAndReleaseSetTheirColoursAtOnceAndTheExitFadesBackToRest) {
  button->pointerPressed();
  EXPECT_EQ(renderer->color(), eng::Rgba(1, 0, 0, 1));
  button->pointerReleased();
  EXPECT_EQ(renderer->color(), eng::Rgba(1, 1, 1, 1));
  button->pointerExited();
  // Five frames are more than the fade needs, so the colour has settled at its last step, 1 + (0 -
  // 1) x 0.75.
  e.runFrames(5);
  EXPECT_FLOAT_EQ(red(), 0.25f);  // from white, three quarters of the way to black
  // Only the press makes a sound here; release and exit are silent.
  EXPECT_EQ(plays(), (std::vector<std::string>{"Click"}));
}

TEST_F(ButtonBehaviourTest, AZeroFadeTimeChangesNothingAndUnknownStatesAreIgnored) {
  button->fadeTime = 0;
  button->ButtonState("Over");
  e.runFrames(3);
  EXPECT_EQ(red(), 0);
  // Restored first, so that it is the unknown state name, and not a zero fade time, that leaves
  // the colour black.
  button->fadeTime = 0.25f;
  button->ButtonState("Pressed");
  e.runFrames(5);
  EXPECT_EQ(red(), 0);
}

TEST_F(ButtonBehaviourTest, QuickInAndOutRunsBothFadesAtOnce) {
  button->pointerEntered();
  e.frame();                // Over writes 0.25
  button->pointerExited();  // Off starts from 0.25 and writes 0.25 (t = 0)
  e.frame();                // Over writes 0.5, then Off writes 0.25 + (0 - 0.25) x 0.25
  // A new fade does not stop the one already running. Both write in the same frame, the older one
  // first, so the later fade's value stays.
  EXPECT_FLOAT_EQ(red(), 0.1875f);
}

}  // namespace
