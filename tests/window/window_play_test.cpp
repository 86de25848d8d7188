// Playing in the window with real input only: the mouse clicks through the
// start scene and the fighting menus into a fight and the keyboard wins it;
// the mouse blows up a box in the explosion demo and the blast is drawn
// where the box stood. Scenario lines here only let time pass and read
// state; every action goes through SDL's event queue.

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "window_test_support.h"

namespace window_test {
namespace {

using app::window::Rect;
using app::window::UiElement;

// Pixels of `r` that differ by more than `by` between two frames.
int changedIn(const Frame& a, const Frame& b, Rect r, int by) {
  int n = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
      float fx = static_cast<float>(x), fy = static_cast<float>(y);
      n += distance(a.at(fx, fy), b.at(fx, fy)) > by ? 1 : 0;
    }
  return n;
}

class WindowPlayTest : public WindowTest {
 protected:
  // Clicks the button at `path` where the last frame laid it out, then lets
  // frames pass so the next layout shows what the click did.
  void clickOn(const std::string& path) {
    const UiElement* e = front().layout().find(path);
    ASSERT_NE(e, nullptr) << path << " is not on the screen";
    ASSERT_EQ(e->kind, UiElement::Kind::Button) << path;
    click(front(), e->rect);
    run("frames 2");
  }
};

TEST_F(WindowPlayTest, AFightIsReachedByMouseAndWonByKeyboard) {
  run("load Start\nframes 1");
  clickOn("Canvas/FightingButton");
  run("expect scene.name == \"CharacterSelection\"\n"
      "until object:UI/Fader.Image.enabled == false within 5\nframes 1");
  clickOn("UI/MainMenu/PlayButton");
  run("expect object:UI/LevelSelection.active == true");
  clickOn("UI/LevelSelection/Levels/Level1");
  run("expect store.selectedlevel == 0");
  clickOn("Canvas/Fighter0");
  clickOn("Canvas/ContinueButton");
  run("until scene.name == \"Game\" within 3\n"
      "until object:UI/Fader.Image.enabled == false within 3\nframes 1\nexpect count tag Enemy >= 1");

  // The fighter is drawn where it stands, and the fighter's status panel
  // (portrait, health) stays at the top, off the fight.
  {
    Frame f(front());
    eng::Camera* cam = eng::mainCamera();
    ASSERT_NE(cam, nullptr);
    eng::SceneObject* player = session().engine().findWithTag("Player");
    ASSERT_NE(player, nullptr);
    eng::Vec3 p = cam->worldToScreenPoint(player->position() + eng::Vec3{0, 1, 0});
    EXPECT_GT(f.count(Rect{p.x - 20, p.y - 40, 40, 80}, [](Rgb c) { return c.b > c.r + 60 && c.b > c.g + 40; }), 400)
        << "the fighter is not drawn";
    const UiElement& health = element("FightHUD/Panel/HealthBar");
    EXPECT_GT(health.rect.y, f.height() * 0.6f);
    EXPECT_FALSE(health.rect.contains(p.x, p.y));
  }

  // The enemies come to the player; J punches. A tap (down and up before
  // the next frame) is one punch, as a quick key press is.
  bool won = false;
  for (int i = 0; i < 120 && !won; ++i) {
    key(SDLK_j, true);
    key(SDLK_j, false);
    run("frames 15");
    won = session().execute("expect object:UI/LevelComplete.active == true").ok;
  }
  ASSERT_TRUE(won) << "the fight was not won by punching";
  run("expect store.levelfailed == 0\nexpect store.currentlevel == 1\n"
      "until object:UI/Fader.Image.enabled == false within 3\nframes 1");

  // The level-complete screen is drawn: its title over the fight, with ink
  // in the title's box, and its buttons where the layout put them.
  Frame f(front());
  const UiElement& title = element("UI/LevelComplete/Title/Label");
  const UiElement& panel = element("UI/LevelComplete/Title");
  Rgb paper = f.at(panel.rect.x + 3, panel.rect.centerY());
  EXPECT_GT(f.count(title.rect, [&](Rgb p) { return distance(p, paper) > 90; }), 200)
      << "no \"Level complete\" text drawn";
  const UiElement& menu = element("UI/LevelComplete/MenuButton");
  EXPECT_LE(distance(f.at(menu.rect.x + 6, menu.rect.centerY()), {255, 255, 255}), 6);

  // A punch on the end screen plays the next level, as the hint says.
  key(SDLK_j, true);
  key(SDLK_j, false);
  run("until count tag Player == 1 within 3\nexpect scene.name == \"Game\"");
}

TEST_F(WindowPlayTest, ABlastIsDrawnWhereTheClickedBoxStood) {
  run("load ExplosionDemo\nframes 3");
  eng::Camera* cam = eng::mainCamera();
  ASSERT_NE(cam, nullptr);
  eng::SceneObject* box = session().engine().find("BigBox");
  ASSERT_NE(box, nullptr);
  const eng::Vec3 blast = box->position();
  eng::Vec3 at = cam->worldToScreenPoint(blast);
  ASSERT_GT(at.z, 0);
  Frame before(front());
  const Rect near{at.x - 60, at.y - 50, 120, 110};
  // The crates' lit front: a pale yellow.
  auto crate = [](Rgb p) { return p.r > 200 && p.g > 190 && p.b >= 100 && p.b < 170; };
  // Spark and smoke puffs: orange.
  auto puff = [](Rgb p) { return p.r > 110 && p.g * 4 < p.r * 3 && p.g > p.b + 20 && p.b * 20 < p.r * 9; };
  // Wreckage and shrapnel: a dark warm grey, unlike the green floor and the
  // crates' brown tops.
  auto debris = [](Rgb p) {
    int sum = p.r + p.g + p.b;
    return sum >= 120 && sum <= 330 && p.r >= p.g && p.b * 20 > p.r * 11;
  };
  ASSERT_GT(before.count(near, crate), 300) << "the box is not drawn where it stands";
  const int puffsBefore = before.count(near, puff);

  // The click reaches the box through the pointer service, which reads the
  // window's mouse.
  mouse(front(), SDL_MOUSEMOTION, at.x, at.y);
  run("frames 1");
  mouse(front(), SDL_MOUSEBUTTONDOWN, at.x, at.y);
  run("frames 1");
  mouse(front(), SDL_MOUSEBUTTONUP, at.x, at.y);
  run("frames 5\nexpect object:BigBox == none\nexpect count tag shrapnel >= 10");
  Frame after(front());

  // Where the box stood: the box is gone, puffs and debris are drawn, and
  // most of the region changed.
  EXPECT_LT(after.count(near, crate), 60) << "the blown-up box is still drawn";
  EXPECT_GT(after.count(near, puff), puffsBefore + 80) << "no spark or smoke drawn at the blast";
  Rect wide{at.x - 150, at.y - 80, 300, 260};
  EXPECT_GT(after.count(wide, debris), before.count(wide, debris) + 150) << "no wreck or shrapnel drawn near the blast";
  EXPECT_GT(changedIn(before, after, near, 60), 400);
  // The flash lights the floor around the blast, and not the far end of it,
  // out of its range.
  EXPECT_GT(changedIn(before, after, Rect{at.x - 100, at.y - 120, 200, 40}, 60), 4000) << "no flash on the floor";
  eng::Vec3 far = cam->worldToScreenPoint(blast + eng::Vec3{15, -0.5f, 14});
  ASSERT_GT(far.z, 0);
  EXPECT_EQ(changedIn(before, after, Rect{far.x - 10, far.y - 10, 20, 20}, 12), 0);
  // The other boxes far from the blast are still drawn in their place.
  eng::SceneObject* other = session().engine().find("WreckBox");
  ASSERT_NE(other, nullptr);
  eng::Vec3 o = cam->worldToScreenPoint(other->position());
  EXPECT_GT(after.count(Rect{o.x - 25, o.y - 25, 50, 50}, crate), 300);
}

}  // namespace
}  // namespace window_test
