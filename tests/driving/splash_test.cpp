/*
 * Runs the splash component at three time scales and checks that it keeps its scene for almost a
 * second, then loads the menu.
 */
#include "driving/splash.h"

#include "driving/front_fixture.h"

namespace {

using front_test::FrontFixture;
using SplashTest = FrontFixture;

TEST_F(SplashTest, LoadsTheMainMenuOneSecondOfGameTimeAfterItStartsAndWritesNothing) {
  for (float scale : {1.f, 0.5f, 2.f}) {
    SCOPED_TRACE(scale);
    e.loadSceneNow("Splash");
    e.time().setTimeScale(scale);
    make<Splash>("Splash");
    e.frame();  // started: the routine counts from here
    const float startedAt = e.time().time();
    while (e.time().time() - startedAt < 0.99f) {
      ASSERT_EQ(scene(), "Splash") << "left after " << e.time().time() - startedAt << " s";
      e.frame();
    }
    // Two more frames carry the clock past the last hundredth of a second and let the load happen.
    e.runFrames(2);
    EXPECT_EQ(scene(), "MainMenu");
    EXPECT_TRUE(e.store().keys().empty());
  }
}

}  // namespace
