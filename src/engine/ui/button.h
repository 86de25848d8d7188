#pragma once
// A pressable UI element.
//
// Scene data gives it `bindings`, called in order on a press: strings
// "Class operation [argument]", e.g. "GamePlay pauseFunction",
// "LevelSelection LevelFun 3", "UIManager ShowMenu \"GameOver\"". The
// argument is an int, a float, a quoted string (\" and \\ escape) or
// true/false. The target is the first component of that class on the
// button's own object, else the first one in the loaded scenes; static
// operations need none. Code-built UIs add `onClick` functions, called after
// the bindings.
//
// Bindings are checked when the button is created (first activation) and
// again whenever the list has changed by the next press: an unknown class or
// operation, a wrong argument count or type, or bad syntax is logged with the
// object's path and the binding, and that binding is skipped; the others
// still run.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/class_info.h"
#include "engine/scene/bindings.h"

namespace eng {

class Button : public Component {
 public:
  bool interactable = true;
  std::vector<std::string> bindings;
  std::vector<std::function<void()>> onClick;

  // Runs the bindings, then `onClick`, when the object is active in the
  // hierarchy and the button is enabled and interactable. Returns whether it
  // fired. Any frame phase may press.
  bool press();

  // A parsed binding: what `press` calls (engine/scene/bindings.h).
  using Binding = eng::Binding;
  static bool parseBinding(const std::string& text, Binding& out, std::string& err);

  void created() override { refreshBindings(); }

  static void bind(ClassBinder<Button>& b) {
    b.field("interactable", &Button::interactable).field("bindings", &Button::bindings).op("press", &Button::press);
  }

 private:
  void refreshBindings();
  void report(size_t index, const std::string& text, const std::string& why) const;

  // Parsed from `parsedFrom_`; invalid entries have a null `op`. Shared so a
  // press keeps its list alive while a binding changes `bindings`.
  std::shared_ptr<const std::vector<Binding>> parsed_;
  std::vector<std::string> parsedFrom_;
};

}  // namespace eng
