#pragma once
// Where the window draws the UI widgets, and which one a screen point hits.
//
// Scene data gives widgets no rectangles, so the window lays them out itself,
// the same way every frame from the object tree:
//  - widgets carried by world objects (an object with a collider, rigid body
//    or renderer, or below one: a unit's health bar) stand at their object's
//    screen point, under the canvases;
//  - every root object with widgets below it is a canvas covering the screen;
//    all canvases share one arrangement, so none draws over another;
//  - a screen fader's Image (an Image whose object has a component named
//    "...Fader") covers the whole screen, over everything, and takes no taps;
//  - a button (an object with a Button, or a labelled Image with another
//    component that the player works, such as a pedal) is a box sized to its
//    label; its own children are drawn inside it (a lock picture as a badge
//    in its top right corner); an
//    unlabelled picture with such a component (a steering wheel) gets the
//    pointer hooks itself;
//  - a label is a box sized to its text, an Image without children a bar (or
//    a box the shape of its picture), an Image whose children are all
//    childless Images a bar with its fill drawn over it;
//  - any other object with active children is a group: its children in a
//    column, or a grid when they are six or more buttons; an Image on it is
//    the group's panel behind them;
//  - a dialog (a group whose Image blocks taps, see engine/ui/tap.h, or an
//    unmarked group on the canvas with a panel Image and a button) is drawn
//    centred over everything drawn before it, over a dimmed backdrop that
//    covers the screen, as the tap rule says a blocking widget does;
//  - a group's column taller than the screen goes on in further columns of
//    about the same height, side by side;
//  - the canvas stacks the rest in one centred column (side by side when the
//    column does not fit: in centred rows, left to right, from the top),
//    except over a visible 3D scene, where labels, bars and status groups
//    (nothing in them the player works: a fighter's portrait and health) go
//    in a row along the top, buttons along the bottom from the left, screens
//    shown over the game (a group with a label of its own and two or more
//    buttons: pause, level end) centred on a panel, and other groups (pedals,
//    touch controls) in the bottom right corner, so the middle of the view
//    stays free; pictures are smaller there.
// Elements are listed in drawing order (scene order, depth first; dialogs
// after the rest of their canvas). Points are pixels, (0, 0) at the bottom
// left, as everywhere in the engine.

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/handle.h"
#include "engine/scene/scene_object.h"

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng

namespace app::window {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  float centerX() const { return x + w / 2; }
  float centerY() const { return y + h / 2; }
};

struct UiElement {
  enum class Kind { Backdrop, Panel, Bar, Picture, Button, Label, Overlay };
  Kind kind = Kind::Label;
  eng::Ref<eng::SceneObject> object;
  std::string path;  // the object's path when laid out
  Rect rect;
  // The object whose components get the pointer hooks and whose Button is
  // pressed: the button an element belongs to, or none.
  eng::Ref<eng::SceneObject> owner;
  // A Backdrop or a dialog's panel catches taps meant for what is behind it.
  bool blocksTaps = false;
};

// Width and height in pixels of `text` at `fontSize`.
using MeasureText = std::function<void(const std::string& text, int fontSize, float& w, float& h)>;

struct UiLayout {
  std::vector<UiElement> elements;
  float screenW = 0, screenH = 0;

  // The element drawn last that contains the point and catches taps (a
  // button, an image, a label, a backdrop; not a fader); null when none does.
  const UiElement* hit(float x, float y) const;
  // The first element laid out for the object at `path` (exact path).
  const UiElement* find(const std::string& path) const;
};

// The screen point of a world point; false when it is behind the camera.
using ProjectPoint = std::function<bool(eng::Vec3 world, float& x, float& y)>;

// Lays out the UI of the loaded scenes. `scene3dVisible` picks the HUD
// arrangement of the canvases; `project` places the widgets that world
// objects carry (none without it).
UiLayout layoutUi(float screenW, float screenH, const MeasureText& measure, bool scene3dVisible,
                  const ProjectPoint& project = {});

// The label an object shows: its own Text, else the first one below it.
eng::Text* labelOf(eng::SceneObject& o);

}  // namespace app::window
