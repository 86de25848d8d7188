/*
 * Checks the cinematic behind the menu, its set piece and a turning decoration. Activating the
 * menu object brings a backdrop and a set piece into the world, and deactivating it replaces them
 * with the game camera. The tests switch the object on and off and compare counts of tagged
 * objects after a frame.
 */
#include "fighting/menu_cinematic.h"

#include "engine/core/random.h"
#include "engine/render/renderer.h"
#include "fighting/front_fixture.h"

namespace fighting_test {
namespace {

class CinematicTest : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    for (const char* n : {"Skin0", "Skin1", "Skin2", "Wolf0", "Wolf1", "Wolf2"}) {
      auto t = std::make_shared<eng::Texture>();
      t->name = n;
      eng::resources().add(std::shared_ptr<const eng::Texture>(t));
    }
    write("res/Backdrop.json", R"({"object": {"name": "Backdrop", "tag": "Backdrop"}})");
    write("res/MenuCamera.json", R"({"object": {"name": "MenuCamera", "tag": "GameCam"}})");
    write("res/SetPiece.json", R"({"object": {"name": "SetPiece", "tag": "SetPiece",
      "components": [{"class": "timeline", "helnichound": "Helnic", "wolfhound": "Wolf",
                      "helnichoundtexture": ["Skin0", "Skin1", "Skin2"],
                      "wolfhoundtexture": ["Wolf0", "Wolf1", "Wolf2"]}],
      "children": [
        {"name": "Helnic", "children": [{"name": "Body", "components": [{"class": "Renderer"}]}]},
        {"name": "Wolf", "components": [{"class": "Renderer"}]}]}})");
  }
  mainmenu& menu() {
    // Returned inactive with its templates filled in, so the test decides when the first showing
    // happens and can count the world before it.
    eng::SceneObject& o = object("MainMenu", nullptr, false);
    mainmenu& m = o.addComponent<mainmenu>();
    m.gamecamera = eng::resources().getTemplate("MenuCamera");
    m.timeline = eng::resources().getTemplate("SetPiece");
    m.terrains = {eng::resources().getTemplate("Backdrop")};
    return m;
  }
  // Backdrops, set pieces and game cameras in the world at the end of a frame.
  std::string counts() {
    e.frame();
    return std::to_string(e.findAllWithTag("Backdrop").size()) + std::to_string(e.findAllWithTag("SetPiece").size()) +
           std::to_string(e.findAllWithTag("GameCam").size());
  }
};

TEST_F(CinematicTest, ShowingAndHidingSwapTheCinematicAndTheGameCamera) {
  mainmenu& m = menu();
  EXPECT_EQ(counts(), "000");
  m.object().setActive(true);
  EXPECT_TRUE(m.enable);
  EXPECT_EQ(counts(), "110");
  m.object().setActive(false);
  EXPECT_FALSE(m.enable);
  EXPECT_EQ(counts(), "001");
  m.object().setActive(true);
  EXPECT_EQ(counts(), "110");
  EXPECT_EQ(m.timeline_instance->tag(), "SetPiece");
}

TEST_F(CinematicTest, ACinematicRemovedElsewhereLeavesItsBackdropBehind) {
  mainmenu& m = menu();
  m.object().setActive(true);
  // With the set piece gone, hiding leaves the backdrop and adds the camera, 101. Showing again
  // takes the camera away and adds a second backdrop beside the old one, 210.
  eng::remove(*m.timeline_instance);
  EXPECT_EQ(counts(), "100");
  m.object().setActive(false);
  EXPECT_EQ(counts(), "101");
  m.object().setActive(true);
  EXPECT_EQ(counts(), "210");
}

TEST_F(CinematicTest, BothHoundsWearTheSkinOfOneDraw) {
  // Fixed seeds make the draws repeatable, and several of them give the pairing a chance to fail
  // on more than one skin.
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    eng::random().seed(seed);
    eng::SceneObject* piece = e.spawn(*eng::resources().getTemplate("SetPiece"));
    ASSERT_NE(piece, nullptr);
    e.frame();
    const std::string helnic =
        piece->find("Helnic/Body")->getComponent<eng::Renderer>()->material().textures["_MainTex"];
    const std::string wolf = piece->find("Wolf")->getComponent<eng::Renderer>()->material().textures["_MainTex"];
    // The length is asserted before substr(4) takes the digit behind "Skin": Skin2 on one hound
    // requires Wolf2 on the other.
    ASSERT_EQ(helnic.size(), 5u) << helnic;
    EXPECT_EQ(wolf, "Wolf" + helnic.substr(4));
    e.remove(*piece);
  }
}

TEST_F(CinematicTest, DecorationTurnsATenthOfADegreeEachFrame) {
  clrscript& c = make<clrscript>("Ring");
  e.runFrames(60);
  // 60 frames of 0.1 degree add up to 6; the tolerance allows for float rounding over the many
  // small steps.
  EXPECT_NEAR(c.object().localEulerAngles().z, 6.0f, 1e-3f);
}

}  // namespace
}  // namespace fighting_test
