/*
 * Builds a showroom from vehicle templates written to a temporary resource folder and checks which
 * entry is shown, how it turns and where the two bars settle. The first frame loads the templates
 * behind the entries already in the list and shows position 1; the next and previous buttons then
 * move around the ring. The bars approach their targets through tweens over many frames, so those
 * tests run long and compare with a tolerance.
 */
#include "driving/car_selection.h"

#include "driving/front_fixture.h"
#include "driving/playerstats.h"

namespace {

using front_test::FrontFixture;

class ShowroomTest : public FrontFixture {
 protected:
  void SetUp() override {
    FrontFixture::SetUp();
    const char* models[][3] = {{"A", "800", "120"}, {"B", "1200", "150"}, {"C", "2000", "210"}};
    // The templates must exist before the first frame, when the showroom reads the folder. Their
    // position of (1, 0, 2) differs from the list's, so a parent change that moved them would be
    // noticed.
    for (auto& m : models)
      write(std::string("res/Prefab/") + m[0] + ".json", std::string(R"({"object": {"name": ")") + m[0] +
                                                             R"(", "position": [1, 0, 2], "children": [
               {"name": "Card", "components": [{"class": "playerstats", "price": "Card/Price", "power": "Card/Power",
                                                "price1": )" +
                                                             m[1] + R"(, "power1": )" + m[2] + R"(}],
                "children": [{"name": "Price", "components": [{"class": "Text"}]},
                             {"name": "Power", "components": [{"class": "Text"}]}]}]}})");
    build();
  }
  // Also called again after a scene load, because the load takes the earlier list, showroom and
  // bars with it and these pointers must be renewed.
  void build() {
    list = &object("CharacterList");
    list->setPosition({0, 0, 10});
    sceneEntry = &e.createObject("SceneCar", list);
    sceneEntry->setActive(false);
    showroom = &make<CarSelection>("Showroom");
    showroom->characterList.emplace_back(sceneEntry);
    showroom->power1 = &object("Power1");
    showroom->powr2 = &object("Power2");
    showroom->power1->setLocalScale({0.1f, 1, 1});
    showroom->powr2->setLocalScale({0.1f, 1, 1});
  }
  // Which entries are active, as a string of 0s and 1s.
  std::string shown() const {
    std::string s;
    // An empty reference counts as not shown.
    for (auto& c : showroom->characterList) s += c && c->activeSelf() ? '1' : '0';
    return s;
  }
  float bar1() const { return showroom->power1->localScale().x; }
  float bar2() const { return showroom->powr2->localScale().x; }
  eng::SceneObject* list = nullptr;
  eng::SceneObject* sceneEntry = nullptr;
  CarSelection* showroom = nullptr;
};

TEST_F(ShowroomTest, LoadsTheFolderUnderTheListAndShowsTheSecondEntry) {
  e.frame();
  ASSERT_EQ(showroom->characterList.size(), 4u);
  EXPECT_EQ(shown(), "0100");
  const char* names[] = {"SceneCar", "A", "B", "C"};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(showroom->characterList[k]->name(), names[k]);
    EXPECT_EQ(showroom->characterList[k]->parent(), list);
  }
  // The parent change kept the template's world position.
  EXPECT_NEAR(showroom->characterList[1]->position().z, 2.f, 1e-5);
  // The list stands at z = 10, so world z 2 becomes local 2 - 10 = -8.
  EXPECT_NEAR(showroom->characterList[1]->localPosition().z, -8.f, 1e-5);

  e.frame();  // the shown card starts
  auto* card = showroom->characterList[1]->find("Card")->getComponent<playerstats>();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->price->text, "800");
  EXPECT_EQ(card->power->text, "120");
  EXPECT_EQ(showroom->characterList[2]->find("Card/Price")->getComponent<eng::Text>()->text, "")
      << "a hidden card has not started";
}

TEST_F(ShowroomTest, StepsAroundTheRing) {
  e.frame();
  struct Step {
    bool next;  // else previous
    const char* after;
  };
  // From position 1 the steps visit 2, 3, 0, 3, 2 and 3, which crosses the end of the ring in both
  // directions.
  const Step steps[] = {{true, "0010"},  {true, "0001"},  {true, "1000"},
                        {false, "0001"}, {false, "0010"}, {true, "0001"}};
  for (const Step& s : steps) {
    if (s.next)
      showroom->NxtBtn();
    else
      showroom->PreviousBtn();
    EXPECT_EQ(shown(), s.after);
  }
  // The fixture's board would count a click, so stepping is shown to be silent.
  EXPECT_EQ(clicks(), 0);
}

TEST_F(ShowroomTest, TweensTheBarsByThePositionEveryFrame) {
  struct Case {
    int nexts;  // presses of next from the start (position 1)
    float bar1, bar2;
  };
  // Zero, one and two presses stand for positions 1, 2 and 3.
  for (Case c : {Case{0, 0.4f, 0.4f}, Case{1, 0.7f, 0.6f}, Case{2, 0.9f, 0.8f}}) {
    SCOPED_TRACE(c.nexts);
    e.loadSceneNow("GamePlay");
    build();
    e.frame();
    for (int i = 0; i < c.nexts; ++i) showroom->NxtBtn();
    // Started anew each frame, the tween closes in on its target.
    e.runFrames(900);
    EXPECT_NEAR(bar1(), c.bar1, 0.01f);
    EXPECT_NEAR(bar2(), c.bar2, 0.01f);
  }
}

TEST_F(ShowroomTest, TheFirstEntryGetsNoTweenAndTheBarsStayWhereTheyWere) {
  e.frame();
  e.runFrames(900);
  showroom->NxtBtn();
  showroom->NxtBtn();
  showroom->NxtBtn();  // position 0
  // No frame ran between the three presses, so the bars still hold what position 1 gave them.
  const float held1 = bar1(), held2 = bar2();
  e.runFrames(120);
  EXPECT_NEAR(bar1(), held1, 0.003f);
  EXPECT_NEAR(bar2(), held2, 0.003f);
}

class ShowroomWithoutTweensTest : public ShowroomTest {
 protected:
  // The base SetUp asks this before it installs tweens, so here the showroom starts in an engine
  // without them.
  bool installsTweens() const override { return false; }
};

TEST_F(ShowroomWithoutTweensTest, BringsItsOwnTweenService) {
  e.frame();
  e.runFrames(900);
  EXPECT_NEAR(bar1(), 0.4f, 0.01f);
  EXPECT_NEAR(bar2(), 0.4f, 0.01f);
}

TEST_F(ShowroomTest, TheShownEntryTurnsHalfADegreePerFrame) {
  e.frame();
  const float before = showroom->characterList[1]->localEulerAngles().y;
  // Twenty frames now last 5 seconds, but the turn is still 20 * 0.5 = 10 degrees.
  e.setFrameDuration(0.25);  // the step does not depend on the frame's length
  e.runFrames(20);
  EXPECT_NEAR(showroom->characterList[1]->localEulerAngles().y - before, 10.f, 1e-3);
  EXPECT_NEAR(showroom->characterList[2]->localEulerAngles().y, 0.f, 1e-3);
}

TEST_F(ShowroomTest, AListTooShortForTheStartShowsNothingUntilTheEntryExists) {
  // With the scene entry dropped and two templates deleted, only A is left, at position 0.
  showroom->characterList.clear();
  std::filesystem::remove(dir / "res/Prefab/B.json");
  std::filesystem::remove(dir / "res/Prefab/C.json");
  // Without this, templates cached earlier could stand in for the deleted files.
  eng::resources().clear();
  e.frame();
  ASSERT_EQ(showroom->characterList.size(), 1u);
  EXPECT_EQ(shown(), "0");
  // The message comes once, not again on each frame that finds no entry.
  EXPECT_EQ(eng::log().count("CarSelection: characterList has 1 entries, none at position 1 to show"), 1);
  e.runFrames(2);
  showroom->PreviousBtn();
  EXPECT_EQ(shown(), "1");
  showroom->NxtBtn();
  // In a ring of one, next leads back to the same entry.
  EXPECT_EQ(shown(), "1");

  // With two loaded copies the second one appears once it is there.
  write("res/Prefab/B.json", R"({"object": {"name": "B"}})");
  eng::resources().clear();
  e.loadSceneNow("GamePlay");
  build();
  // Leaves the loaded A and B, so position 1 is B.
  showroom->characterList.clear();
  e.frame();
  EXPECT_EQ(shown(), "01");
}

}  // namespace
