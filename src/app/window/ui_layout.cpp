#include "app/window/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui.h"

namespace app::window {

using eng::SceneObject;

// The first label below `o` (not on it).
eng::Text* ownLabel(const SceneObject& o);

namespace {

constexpr float kGap = 10;
constexpr float kPad = 16;
constexpr float kMargin = 16;
constexpr int kGridFrom = 6;
constexpr int kGridColumns = 7;

bool shows(const eng::Component* c) { return c && c->isEnabled(); }

// A component that makes a UI object something the player works (a pedal, a
// wheel): anything on it besides the drawing widgets.
bool hasInteractivePart(const SceneObject& o) {
  for (size_t i = 0; i < o.componentCount(); ++i) {
    eng::Component* c = o.componentAt(i);
    if (!dynamic_cast<eng::Text*>(c) && !dynamic_cast<eng::Image*>(c)) return true;
  }
  return false;
}

bool hasWidget(const SceneObject& o) {
  return shows(o.getComponent<eng::Text>()) || shows(o.getComponent<eng::Image>()) || o.getComponent<eng::Button>();
}

// A Button, or a labelled picture with a part the player works (a pedal).
bool isButton(const SceneObject& o) {
  if (o.getComponent<eng::Button>()) return true;
  return shows(o.getComponent<eng::Image>()) && hasInteractivePart(o) && ownLabel(o);
}

// A full-screen picture: the screen fader's.
bool isOverlay(const SceneObject& o) {
  if (o.childCount() > 0 || !shows(o.getComponent<eng::Image>())) return false;
  for (size_t i = 0; i < o.componentCount(); ++i) {
    const std::string& n = o.componentAt(i)->classInfo().name;
    if (n.size() >= 5 && n.compare(n.size() - 5, 5, "Fader") == 0) return true;
  }
  return false;
}

// A thing in the 3D world (what it carries is placed where it stands).
bool isWorldObject(const SceneObject& o) {
  return o.getComponent<eng::Collider>() || o.getComponent<eng::Renderer>() || o.getComponent<eng::Rigidbody>();
}

// Whether anything in the tree below (and at) `o` is drawn on a canvas.
bool drawsSomething(const SceneObject& o) {
  if (!o.activeSelf() || isWorldObject(o)) return false;
  if (hasWidget(o)) return true;
  for (size_t i = 0; i < o.childCount(); ++i)
    if (drawsSomething(*o.child(i))) return true;
  return false;
}

// A blocking widget: the tap rule lets nothing drawn before it through, so
// it is drawn as a dialog over a backdrop covering the screen.
bool blocks(const SceneObject& o) {
  const eng::Image* img = o.getComponent<eng::Image>();
  return img && img->isEnabled() && img->blocksTaps;
}

// Unmarked dialogs are told by the buttons they hold (a pedal group is none).
bool holdsButton(const SceneObject& o) {
  if (!o.activeSelf()) return false;
  if (o.getComponent<eng::Button>()) return true;
  for (size_t i = 0; i < o.childCount(); ++i)
    if (holdsButton(*o.child(i))) return true;
  return false;
}

struct Node {
  enum class Role { Button, Label, Bar, Picture, Group };
  Role role = Role::Label;
  SceneObject* object = nullptr;
  std::vector<Node> kids;
  bool panel = false;  // a group drawn on its Image
  bool grid = false;
  int columns = 1;
  // A column too tall for the screen goes on in further columns: the first
  // child of each, and each one's width.
  std::vector<size_t> columnStarts;
  std::vector<float> columnWidths;
  float w = 0, h = 0;
};

// Over the game (HUD arrangement) a group with a label of its own and two or
// more buttons is a screen shown over the fight or the run (pause, level
// end): it is centred on a panel of its own.
bool isScreen(const SceneObject& o) {
  int buttons = 0;
  bool label = false;
  for (size_t i = 0; i < o.childCount(); ++i) {
    const SceneObject& k = *o.child(i);
    if (!k.activeSelf()) continue;
    if (k.getComponent<eng::Button>()) ++buttons;
    if (shows(k.getComponent<eng::Text>()) && !isButton(k)) label = true;
  }
  return label && buttons >= 2;
}

// A group with nothing the player works (a fighter's portrait, name and
// health): a status display, along the top with the labels.
bool isStatus(const SceneObject& o) {
  if (!o.activeSelf()) return true;
  if (isButton(o) || (o.getComponent<eng::Image>() && hasInteractivePart(o))) return false;
  for (size_t i = 0; i < o.childCount(); ++i)
    if (!isStatus(*o.child(i))) return false;
  return true;
}

class Builder {
 public:
  // `hud`: the canvases are laid out over a visible 3D scene; `maxH`: the
  // tallest a column may be.
  Builder(const MeasureText& m, UiLayout& out, bool hud, float maxH) : measure_(m), out_(out), hud_(hud), maxH_(maxH) {}

  Node build(SceneObject& o, bool inGrid) {
    Node n;
    n.object = &o;
    eng::Image* img = o.getComponent<eng::Image>();
    std::vector<SceneObject*> kids;
    for (size_t i = 0; i < o.childCount(); ++i)
      if (drawsSomething(*o.child(i))) kids.push_back(o.child(i));

    if (isButton(o)) {
      n.role = Node::Role::Button;
      float tw = 0, th = 0;
      if (eng::Text* t = labelOf(o)) measure_(t->text, t->fontSize, tw, th);
      n.w = std::max(inGrid ? 64.0f : 180.0f, tw + (inGrid ? 24 : 40));
      n.h = std::max(44.0f, th + 16);
      return n;
    }
    if (eng::Text* t = o.getComponent<eng::Text>(); shows(t) && kids.empty()) {
      n.role = Node::Role::Label;
      measure_(t->text, t->fontSize, n.w, n.h);
      n.w += 8;
      n.h += 6;
      return n;
    }
    bool onlyImages = std::all_of(kids.begin(), kids.end(), [](SceneObject* k) {
      return k->childCount() == 0 && !k->getComponent<eng::Text>() && k->getComponent<eng::Image>();
    });
    if (shows(img) && onlyImages) {
      if (img->picture && img->picture->width > 0 && img->picture->height > 0) {
        n.role = Node::Role::Picture;
        // Smaller over the game, where the view should stay free.
        float maxW = hud_ ? 120.0f : 320.0f, maxH = hud_ ? 90.0f : 180.0f;
        float s =
            std::min(maxW / static_cast<float>(img->picture->width), maxH / static_cast<float>(img->picture->height));
        n.w = static_cast<float>(img->picture->width) * s;
        n.h = static_cast<float>(img->picture->height) * s;
      } else {
        n.role = Node::Role::Bar;
        n.w = 240;
        n.h = 24;
      }
      for (SceneObject* k : kids) n.kids.push_back(build(*k, false));
      return n;
    }
    n.role = Node::Role::Group;
    n.panel = shows(img) || (hud_ && onCanvas(o) && isScreen(o));
    // Blocking groups leave the flow: they are drawn as dialogs, after the
    // rest of the canvas, their slot taken first so that a dialog inside a
    // dialog is drawn over it.
    std::erase_if(kids, [&](SceneObject* k) {
      if (!blocks(*k) || k->childCount() == 0 || isButton(*k)) return false;
      size_t slot = dialogs_.size();
      dialogs_.emplace_back();
      dialogs_[slot] = build(*k, false);
      return true;
    });
    int buttons = 0;
    for (SceneObject* k : kids) buttons += isButton(*k) ? 1 : 0;
    n.grid = buttons >= kGridFrom && buttons == static_cast<int>(kids.size());
    for (SceneObject* k : kids) n.kids.push_back(build(*k, n.grid));
    float pad = n.panel ? kPad : 0;
    if (n.grid) {
      n.columns = std::min(kGridColumns, static_cast<int>(n.kids.size()));
      float cw = 0, ch = 0;
      for (auto& k : n.kids) cw = std::max(cw, k.w), ch = std::max(ch, k.h);
      for (auto& k : n.kids) k.w = cw, k.h = ch;
      int rows = (static_cast<int>(n.kids.size()) + n.columns - 1) / n.columns;
      n.w = cw * static_cast<float>(n.columns) + kGap * static_cast<float>(n.columns - 1);
      n.h = ch * static_cast<float>(rows) + kGap * static_cast<float>(rows - 1);
    } else {
      for (auto& k : n.kids) {
        n.w = std::max(n.w, k.w);
        n.h += k.h;
      }
      if (n.kids.size() > 1) n.h += kGap * static_cast<float>(n.kids.size() - 1);
      if (n.h + 2 * pad > maxH_ && n.kids.size() > 1) wrapColumns(n, pad);
    }
    n.w += 2 * pad;
    n.h += 2 * pad;
    return n;
  }

  // Splits a column taller than the screen into columns of about the same
  // height, in order, side by side.
  void wrapColumns(Node& n, float pad) {
    const float limit = maxH_ - 2 * pad;
    const int count = static_cast<int>(std::ceil(n.h / std::max(limit, 1.0f)));
    const float target = n.h / static_cast<float>(count);
    float colH = 0, colW = 0, tallest = 0, across = 0;
    for (size_t i = 0; i < n.kids.size(); ++i) {
      const Node& k = n.kids[i];
      float added = colH > 0 ? kGap + k.h : k.h;
      // A column ends once it has its share, or when the next would not fit.
      if (colH > 0 && (colH >= target || colH + added > limit)) {
        n.columnWidths.push_back(colW);
        across += colW;
        tallest = std::max(tallest, colH);
        colH = 0, colW = 0, added = k.h;
      }
      if (colH == 0) n.columnStarts.push_back(i);
      colH += added;
      colW = std::max(colW, k.w);
    }
    n.columnWidths.push_back(colW);
    across += colW;
    tallest = std::max(tallest, colH);
    n.w = across + 2 * kGap * static_cast<float>(n.columnWidths.size() - 1);
    n.h = tallest;
  }

  // Places `n` with its bottom left at (x, y) and adds its elements.
  void place(const Node& n, float x, float y, SceneObject* owner) {
    Rect r{x, y, n.w, n.h};
    SceneObject& o = *n.object;
    // A picture the player works (the steering wheel) gets its own pointer hooks.
    if (n.role != Node::Role::Group && hasInteractivePart(o)) owner = &o;
    switch (n.role) {
      case Node::Role::Button:
        add(UiElement::Kind::Button, o, r, &o);
        placeInsideButton(o, r);
        return;
      case Node::Role::Label:
        add(UiElement::Kind::Label, o, r, owner);
        return;
      case Node::Role::Bar:
      case Node::Role::Picture:
        add(n.role == Node::Role::Bar ? UiElement::Kind::Bar : UiElement::Kind::Picture, o, r, owner);
        // A bar's images are its fill, drawn over it.
        for (const Node& k : n.kids) add(UiElement::Kind::Bar, *k.object, r, owner);
        return;
      case Node::Role::Group:
        break;
    }
    if (n.panel) {
      add(UiElement::Kind::Panel, o, r, owner);
      if (dialog_) out_.elements.back().blocksTaps = true;
    }
    float pad = n.panel ? kPad : 0;
    float top = y + n.h - pad;
    if (n.grid) {
      for (size_t i = 0; i < n.kids.size(); ++i) {
        int col = static_cast<int>(i) % n.columns, row = static_cast<int>(i) / n.columns;
        const Node& k = n.kids[i];
        place(k, x + pad + static_cast<float>(col) * (k.w + kGap),
              top - static_cast<float>(row + 1) * k.h - static_cast<float>(row) * kGap, owner);
      }
      return;
    }
    if (!n.columnStarts.empty()) {
      float cx = x + pad;
      for (size_t c = 0; c < n.columnStarts.size(); ++c) {
        size_t end = c + 1 < n.columnStarts.size() ? n.columnStarts[c + 1] : n.kids.size();
        float colTop = top, cw = n.columnWidths[c];
        for (size_t i = n.columnStarts[c]; i < end; ++i) {
          const Node& k = n.kids[i];
          colTop -= k.h;
          place(k, cx + (cw - k.w) / 2, colTop, owner);
          colTop -= kGap;
        }
        cx += cw + 2 * kGap;
      }
      return;
    }
    for (const Node& k : n.kids) {
      top -= k.h;
      place(k, x + (n.w - k.w) / 2, top, owner);
      top -= kGap;
    }
  }

  // Every canvas shares one arrangement, so two canvases (a scene's and one
  // that survives loads) never draw over each other.
  void placeCanvases(const std::vector<SceneObject*>& roots, float W, float H, bool hud) {
    std::vector<Node> items;
    std::vector<SceneObject*> overlays;
    dialogs_.clear();
    for (SceneObject* root : roots)
      if (hasWidget(*root)) add(UiElement::Kind::Panel, *root, Rect{0, 0, W, H}, nullptr);
    for (SceneObject* root : roots)
      for (size_t i = 0; i < root->childCount(); ++i) {
        SceneObject& k = *root->child(i);
        if (!drawsSomething(k)) continue;
        if (isOverlay(k)) {
          overlays.push_back(&k);
          continue;
        }
        size_t slot = dialogs_.size();
        bool dialog = k.childCount() > 0 && !isButton(k) &&
                      (blocks(k) || (shows(k.getComponent<eng::Image>()) && holdsButton(k)));
        if (dialog) dialogs_.emplace_back();
        Node n = build(k, false);
        if (dialog)
          dialogs_[slot] = std::move(n);
        else
          items.push_back(std::move(n));
      }
    if (hud) {
      float x = kMargin, rowH = 0, topY = H - kMargin;
      float bx = kMargin, rx = W - kMargin;
      for (const Node& n : items) {
        bool top = n.role == Node::Role::Label || n.role == Node::Role::Bar || n.role == Node::Role::Picture ||
                   (n.role == Node::Role::Group && isStatus(*n.object));
        if (top) {
          if (x + n.w > W - kMargin && x > kMargin) {
            x = kMargin;
            topY -= rowH + kGap;
            rowH = 0;
          }
          place(n, x, topY - n.h, nullptr);
          x += n.w + kGap;
          rowH = std::max(rowH, n.h);
        } else if (n.role == Node::Role::Group && isScreen(*n.object)) {
          place(n, (W - n.w) / 2, (H - n.h) / 2, nullptr);
        } else if (n.role == Node::Role::Group) {
          // Groups (the pedals) stand in the bottom right corner, one
          // beside the other leftwards.
          rx -= n.w;
          place(n, rx, kMargin, nullptr);
          rx -= kGap;
        } else {
          place(n, bx, kMargin, nullptr);
          bx += n.w + kGap;
        }
      }
    } else {
      float total = 0, widest = 0, across = 0, tallest = 0;
      for (const Node& n : items) {
        total += n.h;
        widest = std::max(widest, n.w);
        across += n.w;
        tallest = std::max(tallest, n.h);
      }
      if (items.size() > 1) total += kGap * static_cast<float>(items.size() - 1);
      if (items.size() > 1) across += kGap * static_cast<float>(items.size() - 1);
      if (total <= H - 2 * kMargin) {
        float top = (H + total) / 2;
        for (const Node& n : items) {
          top -= n.h;
          place(n, (W - n.w) / 2, top, nullptr);
          top -= kGap;
        }
      } else {
        // Too tall for one column: rows, left to right, each centred.
        std::vector<std::vector<const Node*>> rows(1);
        float rowW = 0;
        for (const Node& n : items) {
          if (!rows.back().empty() && rowW + kGap + n.w > W - 2 * kMargin) {
            rows.emplace_back();
            rowW = 0;
          }
          rowW += (rows.back().empty() ? 0 : kGap) + n.w;
          rows.back().push_back(&n);
        }
        float top = H - kMargin;
        for (const auto& row : rows) {
          float w = 0, h = 0;
          for (const Node* n : row) w += n->w + (w > 0 ? kGap : 0), h = std::max(h, n->h);
          float x = std::max(kMargin, (W - w) / 2);
          for (const Node* n : row) {
            place(*n, x, top - n->h, nullptr);
            x += n->w + kGap;
          }
          top -= h + kGap;
        }
      }
    }
    for (const Node& n : dialogs_) {
      add(UiElement::Kind::Backdrop, *n.object, Rect{0, 0, W, H}, nullptr);
      out_.elements.back().blocksTaps = true;
      dialog_ = true;
      place(n, (W - n.w) / 2, (H - n.h) / 2, nullptr);
      dialog_ = false;
    }
    for (SceneObject* o : overlays) add(UiElement::Kind::Overlay, *o, Rect{0, 0, W, H}, nullptr);
  }

 private:
  void add(UiElement::Kind kind, SceneObject& o, Rect r, SceneObject* owner) {
    UiElement e;
    e.kind = kind;
    e.object = eng::Ref<SceneObject>(&o);
    e.path = o.path();
    e.rect = r;
    if (owner) e.owner = eng::Ref<SceneObject>(owner);
    out_.elements.push_back(std::move(e));
  }

  // A button's children share its box: labels fill it, pictures (a lock)
  // sit at its right end.
  void placeInsideButton(SceneObject& button, Rect r) {
    for (size_t i = 0; i < button.childCount(); ++i) {
      SceneObject& k = *button.child(i);
      if (!k.activeSelf()) continue;
      if (shows(k.getComponent<eng::Text>())) {
        add(UiElement::Kind::Label, k, r, &button);
      } else if (shows(k.getComponent<eng::Image>())) {
        // A small badge in the top right corner, clear of a centred label.
        float s = std::min(r.h * 0.45f, 24.0f);
        add(UiElement::Kind::Picture, k, Rect{r.x + r.w - s - 3, r.y + r.h - s - 3, s, s}, &button);
      }
      placeInsideButton(k, r);
    }
  }

  // A direct child of a canvas.
  static bool onCanvas(const SceneObject& o) { return o.parent() && !o.parent()->parent(); }

  const MeasureText& measure_;
  UiLayout& out_;
  bool hud_ = false;
  float maxH_ = 0;
  bool dialog_ = false;
  std::vector<Node> dialogs_;  // of the canvas being laid out, in drawing order
};

}  // namespace

eng::Text* ownLabel(const SceneObject& o) {
  for (size_t i = 0; i < o.childCount(); ++i)
    if (eng::Text* t = labelOf(*o.child(i))) return t;
  return nullptr;
}

eng::Text* labelOf(SceneObject& o) {
  if (!o.activeSelf()) return nullptr;
  if (eng::Text* t = o.getComponent<eng::Text>(); shows(t)) return t;
  for (size_t i = 0; i < o.childCount(); ++i)
    if (eng::Text* t = labelOf(*o.child(i))) return t;
  return nullptr;
}

const UiElement* UiLayout::hit(float x, float y) const {
  for (auto it = elements.rbegin(); it != elements.rend(); ++it)
    if (it->kind != UiElement::Kind::Overlay && it->rect.contains(x, y)) return &*it;
  return nullptr;
}

const UiElement* UiLayout::find(const std::string& path) const {
  for (const UiElement& e : elements)
    if (e.path == path) return &e;
  return nullptr;
}

namespace {

// Widgets carried by world objects (a unit's health bar), at the screen
// point of their object, over the canvases.
void placeWorldWidgets(SceneObject& o, bool inWorld, const ProjectPoint& project, const MeasureText& measure,
                       UiLayout& out) {
  if (!o.activeSelf()) return;
  inWorld = inWorld || isWorldObject(o);
  float x = 0, y = 0;
  if (inWorld && hasWidget(o) && project && project(o.position(), x, y)) {
    UiElement e;
    e.object = eng::Ref<SceneObject>(&o);
    e.path = o.path();
    if (eng::Text* t = o.getComponent<eng::Text>(); shows(t)) {
      e.kind = UiElement::Kind::Label;
      float w = 0, h = 0;
      measure(t->text, t->fontSize, w, h);
      e.rect = {x - w / 2, y - h / 2, w, h};
    } else {
      e.kind = UiElement::Kind::Bar;
      e.rect = {x - 30, y - 4, 60, 8};
    }
    out.elements.push_back(std::move(e));
  }
  for (size_t i = 0; i < o.childCount(); ++i) placeWorldWidgets(*o.child(i), inWorld, project, measure, out);
}

}  // namespace

UiLayout layoutUi(float screenW, float screenH, const MeasureText& measure, bool scene3dVisible,
                  const ProjectPoint& project) {
  UiLayout out;
  out.screenW = screenW;
  out.screenH = screenH;
  Builder b(measure, out, scene3dVisible, screenH - 2 * kMargin);
  std::vector<SceneObject*> canvases;
  for (const auto& root : eng::Engine::current().roots())
    if (root->activeSelf() && !root->removalPending() && drawsSomething(*root)) canvases.push_back(root.get());
  UiLayout world;
  for (const auto& root : eng::Engine::current().roots())
    if (!root->removalPending()) placeWorldWidgets(*root, false, project, measure, world);
  b.placeCanvases(canvases, screenW, screenH, scene3dVisible);
  // Under the canvases: a health bar never covers a button.
  out.elements.insert(out.elements.begin(), world.elements.begin(), world.elements.end());
  return out;
}

}  // namespace app::window
