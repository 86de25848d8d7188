/*
 * Checks three components that turn stored level progress into what a screen shows: the level
 * buttons with their continue button, the label with the level number, and the objective text.
 * Each test writes the store first, then brings the component to life by activation or a frame,
 * and reads the result from its images, buttons and texts.
 */
#include "fighting/level_picker.h"

#include "engine/ui/button.h"
#include "fighting/front_fixture.h"

namespace fighting_test {
namespace {

using LevelPickerTest = FrontTest;

TEST_F(LevelPickerTest, ButtonsUnlockByCompletionsAndContinueWaitsForAChoice) {
  struct Case {
    int32_t completed;
    std::string interactable;
  };
  // Counts outside the five buttons are covered at both ends: 99 unlocks them all and -2 none,
  // while 3 unlocks the first three and gives 11100.
  const std::vector<Case> cases = {{0, "00000"}, {3, "11100"}, {99, "11111"}, {-2, "00000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.completed);
    e.store().setInt("currentlevel", c.completed);
    eng::SceneObject& screen = object("Picker", nullptr, false);
    level_selection& p = screen.addComponent<level_selection>();
    std::vector<eng::Button*> buttons;
    for (int i = 0; i < 5; ++i) {
      eng::Image& img = make<eng::Image>("Level" + std::to_string(i), &screen);
      buttons.push_back(&img.object().addComponent<eng::Button>());
      p.levelselection.push_back(img);
    }
    p.levelselection.push_back(nullptr);  // a missing entry is skipped
    p.continue_button = make<eng::Image>("Continue", &screen);
    screen.setActive(true);
    std::string seen;
    for (eng::Button* b : buttons) seen += b->interactable ? '1' : '0';
    EXPECT_EQ(seen, c.interactable);
    // The waiting button is hidden by switching off its image; its object stays active, which the
    // next check holds apart.
    EXPECT_FALSE(p.continue_button->isEnabled());
    EXPECT_TRUE(p.continue_button->object().activeSelf());
    p.show_continue_button();
    EXPECT_TRUE(p.continue_button->isEnabled());
    // Shown again, the choice is asked for again.
    screen.setActive(false);
    screen.setActive(true);
    EXPECT_FALSE(p.continue_button->isEnabled());
    e.clearWorld();
  }
}

TEST_F(LevelPickerTest, LevelLabelIsHiddenInTheFighterSelectionAndShowsTheNextLevelElsewhere) {
  e.store().setInt("selectedlevel", 0);
  for (const char* scene : {"CharacterSelection", "Game"}) {
    SCOPED_TRACE(scene);
    enterScene(scene);
    levelstext& t = make<levelstext>("LevelText");
    t.levels = make<eng::Text>("Label", &t.object());
    // The question mark shows whether the text was touched: the fighter selection must leave it,
    // while in Game the stored level 0 becomes 1.
    t.levels->text = "?";
    e.frame();
    const bool fight = std::string(scene) == "Game";
    EXPECT_EQ(t.levels->isEnabled(), fight);
    EXPECT_EQ(t.levels->text, fight ? "1" : "?");
    EXPECT_EQ(t.levell, fight ? 1 : 0);
  }
}

TEST_F(LevelPickerTest, ObjectiveOfTheSelectedLevelIsShownWhenItsObjectIs) {
  struct Case {
    int32_t selected;
    const char* text;
    int gotit;
  };
  // The list holds five texts, so 0 to 4 are valid. For 7 and -1 the old text must stay and no
  // gotit be logged.
  const std::vector<Case> cases = {{1, "Beat the gang", 1}, {0, "Clear the street", 1}, {7, "old", 0}, {-1, "old", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    eng::log().clear();
    e.store().setInt("selectedlevel", c.selected);
    eng::SceneObject& o = object("Objective", nullptr, false);
    objectives& ob = o.addComponent<objectives>();
    ob.objective = {"Clear the street", "Beat the gang", "Survive", "Find the boss", "Win"};
    ob.objtext = make<eng::Text>("Text", &o);
    ob.objtext->text = "old";
    o.setActive(true);
    EXPECT_EQ(ob.objtext->text, c.text);
    EXPECT_EQ(logged("gotit"), c.gotit);
    e.clearWorld();
  }
}

}  // namespace
}  // namespace fighting_test
