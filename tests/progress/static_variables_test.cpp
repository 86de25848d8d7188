/*
 * Checks the game's static variables against their start values and checks what their reset
 * operation touches. The values are shared by the whole process, so the fixture registers the
 * classes first and puts the statics back after each test. The reset is looked up by name and
 * invoked through the class registry, which needs the registration.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "modules/modules.h"
#include "progress/static_variables.h"

namespace {

class StaticVariablesTest : public ::testing::Test {
 protected:
  void SetUp() override { game::registerModules(); }
  void TearDown() override { eng::classes().resetStatics(); }
  eng::Engine e;
};

TEST_F(StaticVariablesTest, StartValuesAreTheAppsOwn) {
  eng::classes().resetStatics();
  EXPECT_EQ(StaticVariables::Speed, 0.f);
  EXPECT_EQ(StaticVariables::ScoreCount, 0);
  EXPECT_EQ(StaticVariables::Selectid, 0);
  EXPECT_EQ(StaticVariables::levelId, 1);
  EXPECT_EQ(StaticVariables::MaxLevels, 14);
  EXPECT_FALSE(StaticVariables::onetime);
  EXPECT_FALSE(StaticVariables::GameOver);
  EXPECT_EQ(StaticVariables::LevelPrefs, "Levels");
  EXPECT_EQ(StaticVariables::Alter, 0);
}

TEST_F(StaticVariablesTest, ResetClearsRunCountersAndTimeScaleButKeepsLevelBookkeeping) {
  // Every variable gets a value other than its start value, so a cleared one and a kept one cannot
  // be mistaken for each other.
  StaticVariables::Speed = 12.5f;
  StaticVariables::ScoreCount = 7;
  StaticVariables::Selectid = 3;
  StaticVariables::levelId = 9;
  StaticVariables::MaxLevels = 20;
  StaticVariables::onetime = true;
  StaticVariables::GameOver = true;
  StaticVariables::LevelPrefs = "Other";
  StaticVariables::Alter = 4;
  e.time().setTimeScale(0);

  // Called the way a button or the runner would: through the registry.
  const eng::ClassInfo* cls = eng::classes().find("StaticVariables");
  ASSERT_NE(cls, nullptr);
  const eng::OperationInfo* op = cls->operation("reset", 0);
  ASSERT_NE(op, nullptr);
  std::string err;
  // The operation is static, so it is invoked with no instance and no arguments.
  ASSERT_TRUE(eng::invoke(*op, nullptr, {}, nullptr, err)) << err;

  EXPECT_EQ(e.time().timeScale(), 1.f);
  EXPECT_EQ(StaticVariables::Alter, 0);
  EXPECT_EQ(StaticVariables::ScoreCount, 0);
  EXPECT_EQ(StaticVariables::Speed, 0.f);
  EXPECT_FALSE(StaticVariables::GameOver);
  EXPECT_FALSE(StaticVariables::onetime);
  // These must survive: a reset that put back all start values would give 0, 1, 14 and "Levels"
  // here.
  EXPECT_EQ(StaticVariables::Selectid, 3);
  EXPECT_EQ(StaticVariables::levelId, 9);
  EXPECT_EQ(StaticVariables::MaxLevels, 20);
  EXPECT_EQ(StaticVariables::LevelPrefs, "Other");
}

}  // namespace
