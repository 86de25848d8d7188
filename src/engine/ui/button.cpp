/*
 * Turns the binding strings into a parsed list and runs that list on a press. Creation and each
 * press go through the same refresh step, which parses again only when the strings differ from
 * those last parsed. A press calls the bindings first, then the click functions, and stops early
 * once the button itself is gone.
 */
#include "engine/ui/button.h"

#include "engine/core/log.h"
#include "engine/core/report.h"
#include "engine/engine.h"

namespace eng {

bool Button::parseBinding(const std::string& text, Binding& out, std::string& err) {
  return eng::parseBinding(text, out, err);
}

void Button::report(size_t index, const std::string& text, const std::string& why) const {
  eng::report({.module = "Button",
               .place = object().path(),
               .message = "binding " + std::to_string(index + 1) + " \"" + text + "\": " + why});
}

void Button::refreshBindings() {
  // The test of parsed_ matters for a button without bindings: both string lists are then empty
  // and equal, yet press still needs a list to read.
  if (parsed_ && parsedFrom_ == bindings) return;
  auto list = std::make_shared<std::vector<Binding>>();
  list->reserve(bindings.size());
  for (size_t i = 0; i < bindings.size(); ++i) {
    Binding b;
    std::string err;
    if (!parseBinding(bindings[i], b, err)) {
      report(i, bindings[i], err);
      // The failed entry keeps its place with a null op, so positions still match the binding
      // numbers in messages and press skips it.
      b.cls = nullptr;
      b.op = nullptr;
      b.args.clear();
    }
    list->push_back(std::move(b));
  }
  parsed_ = std::move(list);
  parsedFrom_ = bindings;
}

bool Button::press() {
  if (!interactable || !isActiveAndEnabled()) return false;
  refreshBindings();
  std::shared_ptr<const std::vector<Binding>> list = parsed_;
  Ref<Component> self(this);
  for (size_t i = 0; i < list->size(); ++i) {
    const Binding& b = (*list)[i];
    if (!b.op) continue;
    std::string err;
    if (!callBinding(b, object(), err)) report(i, b.text, err);
    // A binding may load a scene at once, which takes this button with it.
    if (!self) return true;
  }
  // Copied: a listener may add listeners.
  std::vector<std::function<void()>> listeners = onClick;
  for (auto& f : listeners) {
    if (f) f();
    if (!self) break;
  }
  return true;
}

}  // namespace eng
