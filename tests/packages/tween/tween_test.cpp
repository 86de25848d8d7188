/*
 * Checks tweens by stepping an engine frame by frame and reading the object's transform between
 * steps. Each call that starts a tween returns an id, through which a test asks whether the tween
 * still runs, hangs a completion on it or kills it. The service drives the tweens from the
 * engine's scaled time at 60 frames a second, so frame counts stand for exact durations.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "packages/tween/tween.h"

using namespace eng;
using namespace tween;

namespace {

class Tweens : public ::testing::Test {
 protected:
  void SetUp() override { log().clear(); }
  Engine e;
  // Members are built in the order they are declared, so the engine must stay above the service
  // and the object that are made from it.
  TweenService& ts = installTweens(e);
  SceneObject& bar = e.createObject("Bar");
};

TEST_F(Tweens, ScaleXReachesTheTargetExactlyAtTheEnd) {
  bar.setLocalScale({1, 3, 4});
  TweenId id = tweenScaleX(bar, 0.1f, 1);
  e.runFrames(30);
  // The scale goes from 1 to 0.1 in 60 frames, so after 30 it is 1 - 0.9 * 0.5 = 0.55.
  EXPECT_NEAR(bar.localScale().x, 0.55f, 1e-4f) << "linear: half way at half time";
  e.runFrames(29);
  EXPECT_TRUE(isTweening(id));
  EXPECT_GT(bar.localScale().x, 0.1f);
  e.frame();
  EXPECT_EQ(bar.localScale(), Vec3(0.1f, 3, 4)) << "exactly the target on frame 60; y and z untouched";
  EXPECT_FALSE(isTweening(id));
  EXPECT_EQ(ts.runningCount(), 0u);
}

TEST_F(Tweens, EaseOutIsAheadOfLinearAndLandsTheSame) {
  SceneObject& other = e.createObject("Other");
  tweenPosition(bar, {10, 0, 0}, 1, Ease::OutQuad);
  tweenPosition(other, {10, 0, 0}, 1);
  e.runFrames(30);
  // Quadratic ease-out at half time gives 1 - 0.5 * 0.5 = 0.75 of the way, so 7.5 of 10.
  EXPECT_NEAR(bar.position().x, 7.5f, 1e-3f);
  EXPECT_NEAR(other.position().x, 5.0f, 1e-3f);
  e.runFrames(30);
  EXPECT_EQ(bar.position(), Vec3(10, 0, 0));
  EXPECT_EQ(other.position(), Vec3(10, 0, 0));
}

TEST_F(Tweens, ANewTweenOnTheSamePropertyReplacesTheRunningOne) {
  int completed = 0;
  TweenId first = tweenScaleX(bar, 5, 1);
  onTweenComplete(first, [&] { ++completed; });
  TweenId moving = tweenLocalPosition(bar, {0, 2, 0}, 1);
  e.runFrames(30);
  TweenId second = tweenScale(bar, {0, 0, 0}, 0.5f);  // x scale and scale are one property
  EXPECT_FALSE(isTweening(first));
  EXPECT_TRUE(isTweening(moving)) << "another property keeps running";
  // Half way from 1 to 5 this is about 3, so half of the second tween's 30 frames must leave about
  // 1.5.
  const float from = bar.localScale().x;
  e.runFrames(15);
  EXPECT_NEAR(bar.localScale().x, from / 2, 1e-4f) << "starts from where the old one stopped";
  e.runFrames(15);
  EXPECT_EQ(bar.localScale(), Vec3(0, 0, 0));
  EXPECT_FALSE(isTweening(second));
  EXPECT_EQ(bar.localPosition(), Vec3(0, 2, 0));
  e.runFrames(60);
  EXPECT_EQ(bar.localScale(), Vec3(0, 0, 0)) << "the replaced tween never comes back";
  EXPECT_EQ(completed, 0) << "a replaced tween does not complete";
}

TEST_F(Tweens, TimeScaleZeroFreezesAndCompletionRunsOnce) {
  SceneObject& child = e.createObject("Child", &bar);
  bar.setPosition({100, 0, 0});
  int completed = 0;
  // The child moved along with its parent to x 100, so it has 10 units to go in 30 frames, split
  // here into 15 before the freeze and 15 after.
  TweenId id = tweenPosition(child, {110, 0, 0}, 0.5f);
  onTweenComplete(id, [&] {
    ++completed;
    tweenScaleX(child, 2, 0);  // a completion may start another
  });
  e.runFrames(15);
  const Vec3 held = child.position();
  e.time().setTimeScale(0);
  e.runFrames(100);
  EXPECT_EQ(child.position(), held);
  e.time().setTimeScale(1);
  e.runFrames(15);
  EXPECT_EQ(child.position(), Vec3(110, 0, 0)) << "world position, under a moved parent";
  EXPECT_EQ(child.localPosition(), Vec3(10, 0, 0));
  e.frame();
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(child.localScale().x, 2.0f) << "a zero-length tween lands at the next step";
}

TEST_F(Tweens, BadNumbersAndRemovedObjectsAreHandled) {
  const float nan = std::nanf("");
  EXPECT_FALSE(tweenScaleX(bar, nan, 1));
  EXPECT_FALSE(tweenScaleX(bar, 1, -1));
  EXPECT_FALSE(tweenPosition(bar, {0, nan, 0}, 1));
  ASSERT_EQ(log().lines().size(), 3u);
  EXPECT_EQ(log().lines()[0].text, "Tween of x scale on Bar: target or duration is not a usable number; not started");
  EXPECT_EQ(bar.localScale(), Vec3::one());

  TweenId id = tweenScaleX(bar, 3, 1);
  e.remove(bar);
  e.runFrames(2);
  EXPECT_FALSE(isTweening(id));
  EXPECT_EQ(ts.runningCount(), 0u);

  SceneObject& o = e.createObject("O");
  tweenScale(o, {2, 2, 2}, 1);
  tweenPosition(o, {1, 1, 1}, 1);
  // One tween for each of the two properties; the id killed next belongs to a tween that ended
  // with its object, so there is nothing to kill.
  EXPECT_EQ(killTweens(o), 2);
  EXPECT_FALSE(killTween(id));
}

}  // namespace
