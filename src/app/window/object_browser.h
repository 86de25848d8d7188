#pragma once
// The F1 overlay: the loaded scenes' object tree on the left, the selected
// object's components and their fields (read through the class registry) on
// the right. Read-only. While it is open, Page Up / Page Down (or a click on
// a line of the tree) choose the object and the mouse wheel scrolls the tree;
// everything else still reaches the game.

#include <algorithm>
#include <string>
#include <vector>

#include "app/window/painter.h"
#include "engine/scene/handle.h"
#include "engine/scene/scene_object.h"

namespace app::window {

class ObjectBrowser {
 public:
  bool isOpen() const { return open_; }
  void toggle() { open_ = !open_; }

  // Moves the selection by `delta` lines of the tree.
  void moveSelection(int delta);
  // A click at engine pixels; true when it landed on the overlay.
  bool click(float x, float y, float screenH);
  void scroll(int notches) { first_ = std::max(0, first_ - notches * 3); }

  void draw(Painter& p);

  // The tree as drawn: one line per object, indented by depth.
  struct Line {
    eng::Ref<eng::SceneObject> object;
    int depth = 0;
  };
  const std::vector<Line>& lines() const { return lines_; }
  eng::SceneObject* selected() const { return selected_.get(); }

 private:
  void collect();

  bool open_ = false;
  std::vector<Line> lines_;
  eng::Ref<eng::SceneObject> selected_;
  int first_ = 0;  // first tree line shown
};

}  // namespace app::window
