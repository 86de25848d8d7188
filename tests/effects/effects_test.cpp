// Screen and surface effects: the mask's ramp, the scrolling water, the
// bobbing and the two kinds of spin.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effects/floating.h"
#include "effects/mask_effect.h"
#include "effects/spinners.h"
#include "effects/waterfall.h"
#include "engine/engine.h"
#include "engine/render/render.h"
#include "modules/modules.h"

namespace {

// Each test gets its own engine, and render is borrowed from it, so the pointer is good only as
// long as e lives.
class EffectsTest : public ::testing::Test {
 protected:
  // Statics are reset both before and after a test because MaskEffect::TotalChangeTime is static
  // and several tests write it. Without the resets, the next test would ramp at the wrong speed.
  // The render service is looked up last, once installModules has put the services into the
  // engine.
  void SetUp() override {
    game::registerModules();
    eng::classes().resetStatics();
    game::installModules(e);
    render = e.service<eng::RenderService>();
  }
  void TearDown() override { eng::classes().resetStatics(); }

  // The component is handed back before its first frame, so a test can still change its fields and
  // have them used at start. The "_Range" of 7 is a marker: it shows later whether the shared
  // material was written to or copied.
  MaskEffect& maskCamera() {
    eng::SceneObject& cam = e.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<eng::Camera>();
    auto& m = cam.addComponent<MaskEffect>();
    auto mat = std::make_shared<eng::Material>();
    mat->name = "Mask";
    mat->shader = "Hidden/Mask";
    mat->floats["_Range"] = 7;
    m.UseMaterial = mat;
    return m;
  }
  // "_Rate" of the material the last frame drew through.
  float lastRate() const {
    const auto& b = render->blits();
    // EXPECT_FALSE records a failure but does not return, so the next line still has to avoid
    // back() on an empty list. The -1 lies outside the ramp's 0 to 1 and fails the callers' checks
    // too.
    EXPECT_FALSE(b.empty());
    return b.empty() ? -1 : b.back().material.floats.at("_Rate");
  }

  eng::Engine e;
  eng::RenderService* render = nullptr;
};

TEST_F(EffectsTest, MaskRampReachesOneAfterTheChangeTimeAndNeverPassesIt) {
  for (float change : {1.0f, 0.5f}) {
    SCOPED_TRACE(change);
    // Removes the camera of the previous pass, so the last blit can only come from the mask made
    // below.
    e.clearWorld();
    MaskEffect::TotalChangeTime = change;
    MaskEffect& m = maskCamera();
    float prev = 0;
    int frames = 0;
    // The limit of 200 ends the loop if the ramp never gets to exactly 1. The frame count check
    // below then fails instead of the test hanging. Expected counts are about 60 frames for 1 s
    // and 30 for 0.5 s.
    while (frames < 200) {
      e.frame();
      ++frames;
      const float rate = lastRate();
      ASSERT_GE(rate, prev);
      ASSERT_LE(rate, 1.0f);
      prev = rate;
      if (rate == 1.0f) break;
    }
    // 60 frames a second: the ramp ends on the frame the change time is reached.
    EXPECT_NEAR(frames, change * 60, 1);
    // Ten frames past the end would take an unclamped one-second ramp to about 70 / 60, or 1.17.
    e.runFrames(10);
    EXPECT_EQ(lastRate(), 1.0f);
    const auto& drawn = render->blits().back();
    EXPECT_TRUE(drawn.throughMaterial);
    EXPECT_EQ(drawn.material.shader, "Hidden/Mask");
    EXPECT_EQ(m.material().floats.at("_Rate"), 1.0f);
  }
}

TEST_F(EffectsTest, MaskHandsItsValuesOverOnceAndRestartsItsRampWhenSwitchedBackOn) {
  MaskEffect& m = maskCamera();
  m.JustColor = {1, 0, 0, 0.5f};
  m.Range = 2;
  m.Power = 3;
  // The fields above are set before the first frame, so they are in time for the handover. Thirty
  // frames are 0.5 s of a one-second ramp, hence a rate of 0.5.
  e.runFrames(30);
  EXPECT_NEAR(lastRate(), 0.5f, 1e-4);
  m.Range = 9;  // too late: handed over at start
  e.frame();
  const eng::Material& drawn = render->blits().back().material;
  EXPECT_EQ(drawn.colors.at("_Color"), (eng::Rgba{1, 0, 0, 0.5f}));
  EXPECT_EQ(drawn.floats.at("_Range"), 2);
  EXPECT_EQ(drawn.floats.at("_Power"), 3);
  EXPECT_EQ(m.UseMaterial->floats.at("_Range"), 7) << "the shared resource is never written";

  // Paused: the ramp holds.
  e.time().setTimeScale(0);
  const float held = lastRate();
  e.runFrames(20);
  EXPECT_EQ(lastRate(), held);
  e.time().setTimeScale(1);

  // The frame in between runs with the effect off. After the switch back on, one frame must give 1
  // / 60; a ramp that merely went on would stand near 32 / 60.
  m.setEnabled(false);
  e.frame();
  m.setEnabled(true);
  e.frame();
  EXPECT_NEAR(lastRate(), 1.0f / 60, 1e-4);
}

// Support is taken away before the component exists, so its first frame already finds none. The
// empty maps also show that nothing came over from UseMaterial, whose "_Range" of 7 would be seen
// here. Giving support back later does not revive the effect.
TEST_F(EffectsTest, MaskWithoutImageEffectSupportSwitchesItselfOffAndLeavesTheMaterialAlone) {
  render->setImageEffectsSupported(false);
  MaskEffect& m = maskCamera();
  e.runFrames(3);
  EXPECT_FALSE(m.isEnabled());
  EXPECT_TRUE(m.material().floats.empty());
  EXPECT_TRUE(m.material().colors.empty());
  render->setImageEffectsSupported(true);
  e.runFrames(3);
  EXPECT_TRUE(render->blits().empty()) << "a switched-off effect draws nothing";
}

TEST_F(EffectsTest, MaskWithAZeroChangeTimeShowsTheFullMaskAtOnce) {
  MaskEffect::TotalChangeTime = 0;
  maskCamera();
  // With the scale at 0 the elapsed time stays 0, so dividing it by the change time would give
  // NaN, which is not equal to 1.
  e.time().setTimeScale(0);  // even before any time has passed: no 0 / 0
  e.frame();
  EXPECT_EQ(lastRate(), 1.0f);
}

// The offset is the engine's game time multiplied by the speed. In the first pass 45 frames make
// 0.75 s, and 0.75 * 0.75 gives 0.5625. Both passes use the same shared material, whose offsets
// must stay empty because the scroll goes to the renderer's own copy.
TEST_F(EffectsTest, WaterScrollsItsOwnMaterialByGameTimeAndStandsStillAtSpeedZero) {
  auto shared = std::make_shared<eng::Material>();
  shared->name = "Water";
  for (float speed : {0.75f, 0.0f}) {
    SCOPED_TRACE(speed);
    e.clearWorld();
    eng::SceneObject& o = e.createObject("Water");
    auto& r = o.addComponent<eng::Renderer>();
    r.setSharedMaterial(shared);
    auto& w = o.addComponent<waterfall>();
    w.WF_speed = speed;
    e.runFrames(45);
    EXPECT_EQ(w.WF_renderer.get(), &r);
    const eng::Vec2 off = r.getTextureOffset("_MainTex");
    EXPECT_EQ(off.x, 0);
    EXPECT_FLOAT_EQ(off.y, e.time().time() * speed);
    EXPECT_TRUE(shared->textureOffsets.empty());
  }
}

TEST_F(EffectsTest, FloatingSwingsAboutItsCreationPointAlongItsNormalisedDirection) {
  struct Case {
    const char* name;
    eng::Vec3 direction;
    float speed;
    float dt;
    int frames;
  };
  // The direction {0, 0, 4} must swing by 0.05 like a unit vector, not by 0.2. A zero direction
  // must leave the object at {1, 2, 3} rather than produce NaN. The first three cases never wrap,
  // the largest phase being 100 / 60 * 2 = 3.33, so only the last one tests the wrap.
  const Case cases[] = {
      {"defaults", {0, 1, 0}, 1, 1.0f / 60, 100},
      {"sideways, unnormalised", {0, 0, 4}, 2, 1.0f / 60, 100},
      {"zero direction", {0, 0, 0}, 1, 1.0f / 60, 100},
      {"one huge frame", {0, 1, 0}, 1, 15, 1},
  };
  const eng::ClassInfo& info = eng::classInfoOf<Floating>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e.clearWorld();
    e.setFrameDuration(c.dt);
    eng::SceneObject& o = e.createObject("Bob");
    o.setPosition({1, 2, 3});
    // Kept inactive while the fields are written, because the swing's centre and settings are
    // taken when the component is created, which waits for activation.
    o.setActive(false);
    auto& f = o.addComponent<Floating>();
    std::string err;
    ASSERT_TRUE(info.field("direction")->write(&f, eng::Value(c.direction), err)) << err;
    ASSERT_TRUE(info.field("speed")->write(&f, eng::Value(c.speed), err)) << err;
    o.setActive(true);            // created now, with the values above
    o.setPosition({50, 50, 50});  // undone by the next frame
    e.runFrames(c.frames);
    float angle = 0;
    ASSERT_TRUE(info.field("currentAngle")->read(&f).toFloat(angle));
    // The phase as the component counts it: float additions, one wrap per frame.
    float expect = 0;
    // Repeats the additions in float one frame at a time, since frames * dt * speed in one step
    // could round differently. For the huge frame, 15 - 6.2831855 leaves 8.7168, still more than a
    // full turn.
    for (int i = 0; i < c.frames; ++i) {
      expect += c.dt * c.speed;
      if (expect >= 6.2831855f) expect -= 6.2831855f;
    }
    EXPECT_FLOAT_EQ(angle, expect);
    const eng::Vec3 dir = c.direction.normalized();
    const eng::Vec3 want = eng::Vec3{1, 2, 3} + dir * (std::sin(expect) * 0.05f);
    EXPECT_NEAR(o.position().x, want.x, 1e-5);
    EXPECT_NEAR(o.position().y, want.y, 1e-5);
    EXPECT_NEAR(o.position().z, want.z, 1e-5);
    if (c.frames == 1) {
      EXPECT_GT(angle, 6.2831855f) << "a single subtraction leaves it above 2 pi";
    }
  }
}

TEST_F(EffectsTest, RotationScrptTurnsPerFrameAndKunaiRotationPerSecond) {
  eng::SceneObject& slow = e.createObject("Slow");
  slow.addComponent<RotationScrpt>();
  eng::SceneObject& kunai = e.createObject("Kunai");
  kunai.setEulerAngles({0, 0, 0});
  auto& k = kunai.addComponent<KunaiRotation>();
  k.zSpeed = 90;
  // Half the frames at twice the length: the per-frame turn halves, the
  // per-second spin does not.
  for (float dt : {1.0f / 60, 1.0f / 30}) {
    SCOPED_TRACE(dt);
    // Both start each pass from no rotation, so the angles below belong to this frame length
    // alone.
    slow.setLocalRotation(eng::Quat::identity());
    kunai.setLocalRotation(eng::Quat::identity());
    e.setFrameDuration(dt);
    // Rounded, not cut off, because 0.5f / dt may fall just under a whole number. The counts are
    // 30 and 15 frames, so the per-frame turn gives 6 and then 3 degrees, while 90 degrees a
    // second gives 45 both times.
    const int frames = static_cast<int>(std::lround(0.5f / dt));
    e.runFrames(frames);
    EXPECT_NEAR(slow.eulerAngles().y, 0.2f * frames, 1e-3);
    EXPECT_NEAR(kunai.eulerAngles().z, 45, 1e-2);
  }
}

}  // namespace
