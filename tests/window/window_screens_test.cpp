// What the window draws, checked on the pixels of the frame: labels drawn
// inside their boxes, buttons in their colour where the layout put them, the
// player's car in the middle of a run.

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "packages/adnet/test_networks.h"
#include "window_test_support.h"

namespace window_test {
namespace {

using app::window::Rect;
using app::window::UiElement;

// Some ink inside `r` that is not `paper`.
int inkIn(const Frame& f, Rect r, Rgb paper) {
  return f.count(r, [&](Rgb p) { return distance(p, paper) > 90; });
}

struct MenuCase {
  const char* scene;
  std::vector<const char*> buttons;
};

TEST_F(WindowTest, MenuScreensDrawEachButtonWithItsLabelInside) {
  const std::vector<MenuCase> cases = {
      {"Start", {"DrivingButton", "FightingButton", "ExplorationButton", "ExplosionDemoButton"}},
      {"MainMenu", {"PlayButton", "SettingsButton", "MoreButton", "RateButton"}},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.scene);
    run(std::string("load ") + c.scene + "\nframes 2");
    Frame f(front());
    const Rgb background = f.at(4, 4);
    const UiElement& title = element("Canvas/Title");
    EXPECT_GT(inkIn(f, title.rect, background), 200) << "no title text drawn in its box";
    for (const char* b : c.buttons) {
      SCOPED_TRACE(b);
      const UiElement& button = element(std::string("Canvas/") + b);
      ASSERT_EQ(button.kind, UiElement::Kind::Button);
      // The Image's colour (white) just inside the border, left of the text.
      EXPECT_LE(distance(f.at(button.rect.x + 6, button.rect.centerY()), {255, 255, 255}), 6);
      const UiElement& label = element(std::string("Canvas/") + b + "/Label");
      EXPECT_GT(inkIn(f, label.rect, {255, 255, 255}), 40) << "no label text inside the button";
      // The label's ink is all inside its button: a band just outside holds none.
      Rect below{button.rect.x, button.rect.y - 5, button.rect.w, 4};
      EXPECT_EQ(f.count(below, [&](Rgb p) { return distance(p, background) > 30; }), 0);
    }
  }
}

TEST_F(WindowTest, ButtonColourAndStateFollowTheWidgets) {
  run("load MainMenu\n"
      "set object:Canvas/PlayButton.Image.color (1, 0, 0, 1)\n"
      "set object:Canvas/RateButton.Button.interactable false\n"
      "frames 1");
  Frame f(front());
  const UiElement& play = element("Canvas/PlayButton");
  EXPECT_LE(distance(f.at(play.rect.x + 6, play.rect.centerY()), {255, 0, 0}), 6);
  // Not interactable: drawn dimmed, no longer the plain white of the others.
  const UiElement& rate = element("Canvas/RateButton");
  const UiElement& more = element("Canvas/MoreButton");
  EXPECT_GT(distance(f.at(rate.rect.x + 6, rate.rect.centerY()), f.at(more.rect.x + 6, more.rect.centerY())), 60);
}

TEST_F(WindowTest, ADialogIsDrawnOverADimmedScreen) {
  run("load MainMenu\nframes 1");
  Frame before(front());
  const Rect play = element("Canvas/PlayButton").rect;
  run("call MainMenu.SettingBtn\nframes 1");
  Frame after(front());
  const UiElement& dialog = element("Canvas/SettingDialogue/CloseButton");
  EXPECT_EQ(dialog.kind, UiElement::Kind::Button);
  // Outside the dialog's panel the screen is darker than it was.
  const UiElement* panel = nullptr;
  for (const UiElement& e : front().layout().elements)
    if (e.path == "Canvas/SettingDialogue" && e.kind == UiElement::Kind::Panel) panel = &e;
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->blocksTaps);
  float x = 8, y = 8;
  ASSERT_FALSE(panel->rect.contains(x, y));
  Rgb was = before.at(x, y), now = after.at(x, y);
  EXPECT_LT(now.r + now.g + now.b, was.r + was.g + was.b - 100);
  // The covered button is still laid out, under the backdrop.
  const UiElement* top = front().layout().hit(play.centerX(), play.centerY());
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->path.rfind("Canvas/SettingDialogue", 0), 0u) << top->path;
}

TEST_F(WindowTest, FighterSelectionDrawsBothCanvasesApartAndFadesToBlack) {
  run("load CharacterSelection\nuntil object:UI/Fader.Image.enabled == false within 5\nframes 1");
  Frame f(front());
  const Rgb background = f.at(4, 4);
  const UiElement& title = element("Canvas/Title");
  EXPECT_GT(inkIn(f, title.rect, background), 200);
  const UiElement& play = element("UI/MainMenu/PlayButton");
  EXPECT_LE(distance(f.at(play.rect.x + 6, play.rect.centerY()), {255, 255, 255}), 6);
  EXPECT_GT(inkIn(f, element("UI/MainMenu/PlayButton/Label").rect, {255, 255, 255}), 40);
  // The scene's canvas and the one that survives loads share the screen.
  for (const UiElement& a : front().layout().elements)
    for (const UiElement& b : front().layout().elements) {
      if (a.kind != UiElement::Kind::Button || b.kind != UiElement::Kind::Button || &a == &b) continue;
      bool apart = a.rect.x + a.rect.w <= b.rect.x || b.rect.x + b.rect.w <= a.rect.x ||
                   a.rect.y + a.rect.h <= b.rect.y || b.rect.y + b.rect.h <= a.rect.y;
      EXPECT_TRUE(apart) << a.path << " overlaps " << b.path;
    }
  // Continue fades out before the fight loads: at the end of the fade the
  // screen is black.
  run("call CharSelection.OnContinueButtonClick\nuntil object:UI/Fader.Image.color.a > 0.99 within 1");
  Frame black(front());
  Rect all{0, 0, static_cast<float>(black.width()), static_cast<float>(black.height())};
  int dark = black.count(all, [](Rgb p) { return p.r + p.g + p.b < 24; });
  EXPECT_GT(dark, black.width() * black.height() * 99 / 100);
}

TEST_F(WindowTest, AFightShowsTheFightersWithTheirHealthBarsAboveThem) {
  run("load BrawlerArena\nframes 30");
  Frame f(front());
  eng::Camera* cam = eng::mainCamera();
  ASSERT_NE(cam, nullptr);
  eng::SceneObject* player = session().engine().findWithTag("Player");
  eng::SceneObject* thug = session().engine().find("Waves/Thug1");
  ASSERT_NE(player, nullptr);
  ASSERT_NE(thug, nullptr);
  auto around = [&](eng::SceneObject& o) {
    eng::Vec3 p = cam->worldToScreenPoint(o.position() + eng::Vec3{0, 1, 0});
    return Rect{p.x - 20, p.y - 40, 40, 80};
  };
  EXPECT_GT(f.count(around(*player), [](Rgb p) { return p.b > p.r + 60 && p.b > p.g + 40; }), 400) << "no player drawn";
  EXPECT_GT(f.count(around(*thug), [](Rgb p) { return p.r > p.b + 30; }), 400) << "no enemy drawn";
  const UiElement& bar = element("Waves/Thug1/HealthBar");
  EXPECT_EQ(bar.kind, UiElement::Kind::Bar);
  eng::Vec3 feet = cam->worldToScreenPoint(thug->position());
  EXPECT_GT(bar.rect.y, feet.y + 40);
  EXPECT_NEAR(bar.rect.centerX(), cam->worldToScreenPoint(thug->position() + eng::Vec3{0, 2.1f, 0}).x, 2);
}

// The networks set their statics in the frame; these frames are drawn with
// the statics as a shown ad leaves them.
TEST_F(WindowTest, TheTestNetworksAdsAreLabelledBoxes) {
  run("load Start\nframes 1");
  adnet::AdNetworks::bannerVisible = true;
  front().render();
  adnet::AdNetworks::bannerVisible = false;
  Frame banner(front());
  Rect r = front().bannerRect();
  EXPECT_LE(distance(banner.at(r.x + 6, r.centerY()), {245, 237, 184}), 8);
  EXPECT_GT(inkIn(banner, r, {245, 237, 184}), 100) << "no label on the banner";
  adnet::AdNetworks::onScreen = "interstitial";
  front().render();
  adnet::AdNetworks::onScreen.clear();
  Frame ad(front());
  Rect all{0, 0, static_cast<float>(ad.width()), static_cast<float>(ad.height())};
  EXPECT_GT(ad.count(all, [](Rgb p) { return p.r + p.g + p.b < 120; }), ad.width() * ad.height() * 9 / 10);
}

TEST_F(WindowTest, GamePlayShowsThePlayersCarInTheMiddleThirdAndTheHud) {
  run("store set Levels 0\nstore set v 0\nload GamePlay\nframes 30\naxis Vertical 1\nseconds 2");
  Frame f(front());
  const float W = static_cast<float>(f.width()), H = static_cast<float>(f.height());
  eng::Camera* cam = eng::mainCamera();
  ASSERT_NE(cam, nullptr);
  eng::SceneObject* car = session().engine().find("Player/Vehicle0");
  ASSERT_NE(car, nullptr);
  eng::Vec3 onScreen = cam->worldToScreenPoint(car->position());
  EXPECT_GT(onScreen.z, 0);
  EXPECT_GT(onScreen.x, W / 3);
  EXPECT_LT(onScreen.x, 2 * W / 3);
  // The car's material colour (yellow), lit: most of it in the middle third.
  auto yellow = [](Rgb p) { return p.r > 150 && p.g > 130 && p.b < 120 && p.r - p.b > 80; };
  int middle = f.count(Rect{W / 3, 0, W / 3, H}, yellow);
  int sides = f.count(Rect{0, 0, W / 3, H}, yellow) + f.count(Rect{2 * W / 3, 0, W / 3, H}, yellow);
  EXPECT_GT(middle, 1500);
  EXPECT_LT(sides, middle / 10);
  EXPECT_GT(f.count(Rect{onScreen.x - 30, onScreen.y - 30, 60, 60}, yellow), 100);
  // The countdown is drawn in its box, over the sky.
  const UiElement& time = element("Canvas/TimeText");
  EXPECT_GT(time.rect.y, H / 2);
  Rgb sky = f.at(time.rect.x + time.rect.w + 200, time.rect.centerY() - 40);
  EXPECT_GT(inkIn(f, time.rect, sky), 100);
}

}  // namespace
}  // namespace window_test
