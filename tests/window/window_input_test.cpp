// Real input through SDL's own event queue: mouse events at a button's
// rectangle press it by the tap rule, pedals are held while the mouse is
// down, keys and the pointer reach the input service, F1 opens the
// object browser.

#include "engine/input/input.h"
#include "packages/vehicles/drive_controls.h"
#include "window_test_support.h"

namespace window_test {
namespace {

TEST_F(WindowTest, AClickOnAButtonsRectanglePressesIt) {
  run("load Start\nframes 1");
  app::window::Rect r = element("Canvas/DrivingButton").rect;
  click(front(), r);
  run("until scene.name == \"Splash\" within 1");
  // The pointer reached the input service as well, in engine pixels.
  eng::Vec3 p = eng::input().mousePosition();
  EXPECT_NEAR(p.x, r.centerX(), 2);
  EXPECT_NEAR(p.y, r.centerY(), 2);
}

TEST_F(WindowTest, ClicksOffButtonsOrOnADialogsBackdropPressNothingBehind) {
  run("load MainMenu\nframes 1");
  app::window::Rect play = element("Canvas/PlayButton").rect;
  // Beside the buttons: nothing happens.
  ASSERT_EQ(front().layout().hit(play.x - 140, play.y + 10), nullptr);
  click(front(), {play.x - 150, play.y, 20, 20});
  run("frames 30\nexpect scene.name == \"MainMenu\"");
  // The settings dialog covers the play button: a click on a part of it
  // that no dialog button covers is taken by the dialog, and Play stays put.
  click(front(), element("Canvas/SettingsButton").rect);
  run("frames 2\nexpect object:Canvas/SettingDialogue.active == true");
  float cx = -1, cy = -1;
  for (float y = play.y; y < play.y + play.h && cx < 0; y += 2)
    for (float x = play.x; x < play.x + play.w; x += 2)
      if (const auto* top = front().layout().hit(x, y); top && !top->owner) {
        EXPECT_TRUE(top->blocksTaps) << top->path;
        cx = x, cy = y;
        break;
      }
  ASSERT_GE(cx, 0) << "the dialog's buttons cover all of the play button";
  click(front(), {cx - 1, cy - 1, 2, 2});
  run("frames 30\nexpect scene.name == \"MainMenu\"\nexpect object:Canvas/SettingDialogue.active == true");
  // The dialog's own button works.
  click(front(), element("Canvas/SettingDialogue/CloseButton").rect);
  run("frames 2\nexpect object:Canvas/SettingDialogue.active == false");
  // A button that is not interactable takes no click (Rate would open a page).
  run("set object:Canvas/RateButton.Button.interactable false\nframes 1");
  click(front(), element("Canvas/RateButton").rect);
  run("frames 2\nexpect urlcount == 0");
  // A press that leaves the button before the release is no click.
  mouse(front(), SDL_MOUSEBUTTONDOWN, play.centerX(), play.centerY());
  mouse(front(), SDL_MOUSEBUTTONUP, play.x - 150, play.y);
  run("frames 30\nexpect scene.name == \"MainMenu\"");
}

TEST_F(WindowTest, APedalIsHeldWhileTheMouseIsDownOnIt) {
  run("store set Levels 0\nstore set v 0\nload GamePlay\nframes 2");
  eng::SceneObject* gas = session().engine().find("Canvas/Controls/Gas");
  ASSERT_NE(gas, nullptr);
  auto* pedal = gas->getComponent<vehicles::VehicleButton>();
  ASSERT_NE(pedal, nullptr);
  app::window::Rect r = element("Canvas/Controls/Gas").rect;
  mouse(front(), SDL_MOUSEBUTTONDOWN, r.centerX(), r.centerY());
  run("frames 2");
  EXPECT_TRUE(pedal->held());
  mouse(front(), SDL_MOUSEBUTTONUP, r.centerX(), r.centerY());
  run("frames 1");
  EXPECT_FALSE(pedal->held());
}

TEST_F(WindowTest, KeysReachTheInputServiceAndF1OpensTheObjectBrowser) {
  run("load Start\nframes 1");
  key(SDLK_w, true);
  run("frames 1");
  EXPECT_TRUE(eng::input().getKey(eng::Key::W));
  EXPECT_FLOAT_EQ(eng::input().getAxis(eng::Axis::Vertical), 1);
  key(SDLK_w, false);
  // Down and up between two frames still shows for one frame.
  key(SDLK_SPACE, true);
  key(SDLK_SPACE, false);
  run("frames 1");
  EXPECT_FALSE(eng::input().getKey(eng::Key::W));
  EXPECT_TRUE(eng::input().getKeyDown(eng::Key::Space));
  run("frames 1");
  EXPECT_FALSE(eng::input().getKey(eng::Key::Space));

  Frame closed(front());
  key(SDLK_F1, true);
  key(SDLK_F1, false);
  run("frames 1");
  ASSERT_TRUE(front().objectBrowser().isOpen());
  EXPECT_FALSE(eng::input().getKey(eng::Key::F));  // F1 is the object browser's, no game key
  Frame open(front());
  // The tree panel darkens the left of the screen and lists the objects.
  Rgb a = closed.at(100, 300), b = open.at(100, 300);
  EXPECT_LT(b.r + b.g + b.b, a.r + a.g + a.b - 150);
  ASSERT_FALSE(front().objectBrowser().lines().empty());
  EXPECT_EQ(front().objectBrowser().lines().front().object->name(), "Main Camera");
  key(SDLK_PAGEDOWN, true);
  run("frames 1");
  EXPECT_EQ(front().objectBrowser().selected()->name(), "Canvas");
  key(SDLK_F1, true);
  run("frames 1");
  EXPECT_FALSE(front().objectBrowser().isOpen());
}

}  // namespace
}  // namespace window_test
