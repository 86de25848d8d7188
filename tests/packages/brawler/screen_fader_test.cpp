/*
 * Drives the fader and the flicker through engine frames and checks what their images show. The
 * fixture builds one object holding an image and a fader pointed at it, and the tests start a
 * fade, step frames and read the image's alpha and enabled flag. The flicker test builds its own
 * button and shares only the engine.
 */
#include "packages/brawler/screen_fader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "engine/engine.h"
#include "modules/modules.h"
#include "packages/brawler/flicker.h"

namespace {

using brawler::FadeDirection;

class FaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerModules();
    eng::log().clear();
    eng::SceneObject& o = e.createObject("Fader");
    image = &o.addComponent<eng::Image>();
    image->setEnabled(false);
    fader = &o.addComponent<brawler::ScreenFader>();
    fader->image = image;
  }
  // Alpha after each of the frames given, "-" while the image is off.
  std::vector<std::string> samples(const std::vector<int>& at) {
    std::vector<std::string> out;
    for (int i = 1; i <= at.back(); ++i) {
      e.frame();
      if (std::find(at.begin(), at.end(), i) == at.end()) continue;
      char buf[16];
      std::snprintf(buf, sizeof buf, "%.2f", image->color.a);
      out.push_back(image->isEnabled() ? buf : "-");
    }
    return out;
  }
  eng::Engine e;
  eng::Image* image = nullptr;
  brawler::ScreenFader* fader = nullptr;
};

TEST_F(FaderTest, OpacityRunsLinearlyAfterTheDelayAndFadeInEndsOff) {
  struct Case {
    FadeDirection dir;
    float duration, delay;
    // At 0.25, 0.5, 0.75 s, just after 1 s and at 1.25 s (60 frames a second).
    std::vector<std::string> seen;
  };
  const std::vector<Case> cases = {
      {FadeDirection::FadeIn, 1.0f, 0.0f, {"0.75", "0.50", "0.25", "-", "-"}},
      {FadeDirection::FadeOut, 1.0f, 0.0f, {"0.25", "0.50", "0.75", "1.00", "1.00"}},
      {FadeDirection::FadeOut, 0.5f, 0.5f, {"-", "0.00", "0.50", "1.00", "1.00"}},
      {FadeDirection::FadeOut, 0.0f, 0.0f, {"1.00", "1.00", "1.00", "1.00", "1.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.duration) + " " + std::to_string(c.delay));
    // All cases share one image, so each starts off, with an alpha that no expected sample
    // contains; a leftover value would show.
    image->setEnabled(false);
    image->color.a = 0.33f;
    fader->Fade(c.dir, c.duration, c.delay);
    EXPECT_EQ(samples({15, 30, 45, 62, 75}), c.seen);
  }
}

TEST_F(FaderTest, HoldsStillAtTimeScaleZeroAndDoesNothingWithoutAnImage) {
  fader->Fade(FadeDirection::FadeOut, 1.0f, 0.0f);
  e.runFrames(30);
  const float half = image->color.a;
  e.time().setTimeScale(0);
  // Two seconds of frames, longer than the whole fade, so any progress at scale zero would show.
  e.runFrames(120);
  EXPECT_EQ(image->color.a, half);
  e.time().setTimeScale(1);
  e.runFrames(40);
  EXPECT_EQ(image->color.a, 1.0f);

  fader->image = nullptr;
  fader->Fade(FadeDirection::FadeIn, 1.0f, 0.0f);
  // No routine is left from the finished fade, and none was started without an image.
  EXPECT_EQ(e.routineCount(), 0u);
  EXPECT_TRUE(image->isEnabled());
}

TEST_F(FaderTest, FlickerBlinksItsButtonThenLeavesItOn) {
  eng::SceneObject& b = e.createObject("Replay");
  eng::Image& pic = b.addComponent<eng::Image>();
  brawler::Flicker& f = b.addComponent<brawler::Flicker>();
  f.interval = 0.1f;
  f.duration = 0.4f;
  f.StartFlicker();
  std::string seen;
  for (int i = 0; i < 30; ++i) {
    // Sampled before the frame, so the first character shows that StartFlicker switches the image
    // off at once.
    seen += pic.isEnabled() ? '1' : '0';
    e.frame();
  }
  // Off and on every 0.1 s (six frames), then on for good.
  EXPECT_EQ(seen, "000000111111000000111111111111");
}

}  // namespace
