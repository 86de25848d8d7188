/*
 * Draws the scene tree as a flat list of rows beside the selected object's components and fields.
 * collect rebuilds the rows for draw and moveSelection, while click reads the rows already there,
 * so it matches what was last collected. first_, the scroll offset, ties drawing, clicking and
 * selection together. Heights are measured from the bottom of the screen, so rows go down as y
 * shrinks.
 */
#include "app/window/object_browser.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/script_syntax.h"
#include "engine/engine.h"
#include "engine/reflect/class_info.h"

namespace app::window {

namespace {

constexpr float kLine = 18;
constexpr int kFont = 13;
constexpr float kTreeW = 380;
constexpr float kFieldsW = 520;
const eng::Rgba kBack{0.05f, 0.05f, 0.08f, 0.82f};
const eng::Rgba kInk{0.92f, 0.92f, 0.92f, 1};
const eng::Rgba kDim{0.55f, 0.55f, 0.55f, 1};
const eng::Rgba kPick{0.25f, 0.4f, 0.75f, 0.9f};

std::string vec(eng::Vec3 v) {
  char b[96];
  std::snprintf(b, sizeof b, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return b;
}

}  // namespace

// Walks depth first, so a parent comes right before its children. Without a live selection the
// first object is picked.
void ObjectBrowser::collect() {
  lines_.clear();
  std::function<void(eng::SceneObject&, int)> walk = [&](eng::SceneObject& o, int d) {
    lines_.push_back({eng::Ref<eng::SceneObject>(&o), d});
    for (size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i), d + 1);
  };
  for (const auto& r : eng::engine().roots()) walk(*r, 0);
  if (!selected_ && !lines_.empty()) selected_ = lines_.front().object;
}

void ObjectBrowser::moveSelection(int delta) {
  collect();
  if (lines_.empty()) return;
  int at = 0;
  // If the selected object is no longer in the tree, at stays 0 and the move counts from the top.
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].object.get() == selected_.get()) at = static_cast<int>(i);
  at = std::clamp(at + delta, 0, static_cast<int>(lines_.size()) - 1);
  selected_ = lines_[static_cast<size_t>(at)].object;
  // Keeps the selection at most 30 rows below the first one shown: with at 50 and first_ 0, first_
  // becomes 20.
  first_ = std::clamp(first_, std::max(0, at - 30), at);
}

bool ObjectBrowser::click(float x, float y, float screenH) {
  if (!open_ || x >= kTreeW + kFieldsW) return false;
  if (x < kTreeW) {
    // Undoes the layout in draw. At screenH 720 the first row spans y 676 to 694, so y 670 gives
    // 24 / 18, row 1.
    int row = static_cast<int>((screenH - 8 - kLine - y) / kLine);
    int i = first_ + row;
    if (row >= 0 && i >= 0 && i < static_cast<int>(lines_.size())) selected_ = lines_[static_cast<size_t>(i)].object;
  }
  return true;
}

void ObjectBrowser::draw(Painter& p) {
  if (!open_) return;
  collect();
  const float H = static_cast<float>(p.height());
  p.fillRect({0, 0, kTreeW, H}, kBack);
  p.fillRect({kTreeW, 0, kFieldsW, H}, kBack);
  p.text("Objects (PgUp/PgDn, click)", kFont, kDim, {0, H - 8 - kLine, kTreeW, kLine}, false);
  float y = H - 8 - 2 * kLine;
  for (size_t i = static_cast<size_t>(first_); i < lines_.size() && y > 0; ++i, y -= kLine) {
    eng::SceneObject* o = lines_[i].object.get();
    // A skipped object still uses up its row, which keeps the row arithmetic in click right.
    if (!o) continue;
    if (o == selected_.get()) p.fillRect({0, y, kTreeW, kLine}, kPick);
    std::string indent(static_cast<size_t>(lines_[i].depth) * 2, ' ');
    p.text(indent + o->name(), kFont, o->activeInHierarchy() ? kInk : kDim, {4, y, kTreeW - 8, kLine}, false);
  }
  eng::SceneObject* o = selected_.get();
  if (!o) return;
  float x = kTreeW + 4, w = kFieldsW - 8;
  y = H - 8 - kLine;
  // Each call moves y down a row; lines that would start below the screen are dropped.
  auto line = [&](const std::string& s, eng::Rgba c) {
    if (y < 0) return;
    p.text(s, kFont, c, {x, y, w, kLine}, false);
    y -= kLine;
  };
  line(o->path(), kInk);
  line("active " + std::string(o->activeSelf() ? "yes" : "no") + (o->activeInHierarchy() ? "" : " (parent off)") +
           ", tag " + o->tag() + ", layer " + std::to_string(o->layer()),
       kDim);
  line("position " + vec(o->position()) + "  rotation " + vec(o->eulerAngles()), kDim);
  for (size_t i = 0; i < o->componentCount(); ++i) {
    eng::Component* c = o->componentAt(i);
    const eng::ClassInfo& ci = c->classInfo();
    line(ci.name + (c->isEnabled() ? "" : " (off)"), kInk);
    // Goes from the object's own class up through its bases, so inherited fields come last.
    for (const eng::ClassInfo* k = &ci; k; k = k->base)
      for (const eng::FieldInfo& f : k->fields) {
        std::string v = describe(f.read(static_cast<void*>(c)));
        // Longer values are cut to 57 characters plus the dots, 60 in all.
        if (v.size() > 60) v = v.substr(0, 57) + "...";
        line("  " + f.name + " = " + v, kDim);
      }
  }
}

}  // namespace app::window
