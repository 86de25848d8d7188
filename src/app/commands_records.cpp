// Commands on the store, the records, what is shown and what is expected.

#include <functional>
#include <ostream>
#include <set>

#include "app/command_args.h"
#include "app/command_handlers.h"
#include "app/expectation.h"
#include "app/service_bridge.h"
#include "app/session.h"
#include "packages/adnet/ad_clients.h"

namespace app {

using eng::ClassInfo;
using eng::Component;
using eng::SceneObject;
using eng::Value;

namespace {
// The component's own flag (the non-const `enabled` is the hook).
bool isOn(const Component& c) { return c.isEnabled(); }
}  // namespace

CommandResult storeCommand(Session& s, const Tokens& t) {
  if (t.size() == 2 && t[1].text == "clear") {
    s.engine().store().clearAll();
    return ok();
  }
  if (t.size() != 4 || t[1].text != "set")
    return fail("store commands: store set KEY VALUE (an int, or a quoted string), store clear");
  std::string key = t[2].quoted ? t[2].str : t[2].text;
  if (key.empty()) return fail("a store key cannot be empty");
  if (t[3].quoted) {
    s.engine().store().setString(key, t[3].str);
    return ok();
  }
  Value v;
  std::string e;
  if (!parseNumber(t[3].text, v, e) || !v.is<int32_t>())
    return fail("store set " + key + ": the value is an int or a quoted string, found " + t[3].text +
                (e.empty() ? "" : " (" + e + ")"));
  s.engine().store().setInt(key, *v.as<int32_t>());
  return ok();
}

CommandResult clearRecordCommand(Session&, const Tokens& t) {
  const std::string& c = t[0].text;
  if (t.size() != 2 || t[1].text != "clear") return fail(c + " clear is the only " + c + " command");
  if (c == "log") {
    eng::log().clear();
  } else {
    if (!bridges().audio.clearPlays) return fail(notInBuild("the audio service's play record"));
    bridges().audio.clearPlays();
  }
  return ok();
}

CommandResult printCommand(Session& s, const Tokens& t) {
  size_t i = 1;
  Operand o;
  Value v;
  std::string err;
  if (!parseOperand(t, i, o, err) || !noMore(t, i, err) || !evalOperand(o, v, err)) return fail("print: " + err);
  s.out() << o.text << " = " << describe(v) << "\n";
  return ok();
}

CommandResult showCommand(Session& s, const Tokens& t) {
  std::string err;
  if (!noMore(t, 1, err)) return fail(err);
  eng::Engine& e = s.engine();
  s.out() << "scene " << (e.activeSceneName().empty() ? "(none)" : quoted(e.activeSceneName())) << " (build index "
          << e.activeSceneIndex() << "), time scale " << e.time().timeScale() << "\n";
  const ClassInfo* text = eng::classes().find("Text");
  const ClassInfo* button = eng::classes().find("Button");
  if (!text && !button) {
    s.out() << "  (" << notInBuild("the UI") << ")\n";
    return ok();
  }
  auto textOf = [&](Component& c) {
    const eng::FieldInfo* f = c.classInfo().field("text");
    if (!f) return std::string("?");
    Value v = f->read(static_cast<void*>(&c));
    auto s = v.as<std::string>();
    return s ? *s : v.toString();
  };
  // A button shows the first label in its object tree; that label is not
  // listed again on its own.
  std::set<const Component*> labels;
  std::vector<std::pair<Component*, Component*>> buttons;  // button, label
  std::function<Component*(SceneObject&)> labelIn = [&](SceneObject& o) -> Component* {
    if (!o.activeInHierarchy()) return nullptr;
    if (Component* c = text ? o.getComponent(*text) : nullptr; c && isOn(*c)) return c;
    for (size_t k = 0; k < o.childCount(); ++k)
      if (Component* c = labelIn(*o.child(k))) return c;
    return nullptr;
  };
  e.forEachObject([&](SceneObject& o) {
    if (!button || !o.activeInHierarchy()) return;
    if (Component* b = o.getComponent(*button)) {
      Component* l = labelIn(o);
      if (l) labels.insert(l);
      buttons.emplace_back(b, l);
    }
  });
  size_t shown = 0;
  e.forEachObject([&](SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    for (size_t k = 0; k < o.componentCount(); ++k) {
      Component* c = o.componentAt(k);
      if (text && c->classInfo().isA(*text) && isOn(*c) && !labels.count(c)) {
        s.out() << "  text   " << o.path() << "  " << quoted(textOf(*c)) << "\n";
        ++shown;
      } else if (button && c->classInfo().isA(*button)) {
        Component* l = nullptr;
        for (auto& [b, lb] : buttons)
          if (b == c) l = lb;
        bool interactable = true;
        if (const eng::FieldInfo* f = c->classInfo().field("interactable"))
          if (auto v = f->read(static_cast<void*>(c)); v.as<bool>()) interactable = *v.as<bool>();
        s.out() << "  button " << o.path() << "  " << quoted(l ? textOf(*l) : "") << "  "
                << (isOn(*c) ? "enabled" : "disabled") << ", " << (interactable ? "interactable" : "not interactable")
                << "\n";
        ++shown;
      }
    }
  });
  // Ads are drawn over the game by their network, not as widgets.
  if (adnet::AdClients* ads = adnet::clients())
    for (const std::string& a : ads->onScreen()) {
      s.out() << "  ad     " << a << "\n";
      ++shown;
    }
  if (shown == 0) s.out() << "  (no text, button or ad is shown)\n";
  return ok();
}

CommandResult expectCommand(Session&, const Tokens& t) {
  Expectation e;
  std::string err;
  if (!parseExpectation(t, 1, e, err)) return fail(err);
  Verdict v = evaluate(e);
  return v.holds ? ok() : fail(v.message);
}

}  // namespace app
