#include "driving/splash.h"

#include "driving/front_fixture.h"

namespace {

using front_test::FrontFixture;
using SplashTest = FrontFixture;

TEST_F(SplashTest, LoadsTheMainMenuOneSecondAfterItStartsAndWritesNothing) {
  e.loadSceneNow("Splash");
  make<Splash>("Splash");
  e.frame();  // started: the routine counts from here
  const float startedAt = e.time().time();
  while (e.time().time() - startedAt < 0.99f) {
    ASSERT_EQ(scene(), "Splash") << "left after " << e.time().time() - startedAt << " s";
    e.frame();
  }
  e.runFrames(2);
  EXPECT_EQ(scene(), "MainMenu");
  EXPECT_TRUE(e.store().keys().empty());
}

}  // namespace
