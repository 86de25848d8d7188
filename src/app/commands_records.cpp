// Commands on the store, the records, what is shown and what is expected.

#include <functional>
#include <ostream>
#include <set>

#include "app/command_args.h"
#include "app/command_handlers.h"
#include "app/expectation.h"
#include "app/service_bridge.h"
#include "app/session.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "packages/adnet/ad_clients.h"

namespace app {

using eng::ClassInfo;
using eng::Component;
using eng::SceneObject;
using eng::Value;

namespace {
// The component's own flag (the non-const `enabled` is the hook).
bool isOn(const Component& c) { return c.isEnabled(); }

// Goes through Value so that a float is written here as Value writes it elsewhere in the output.
std::string number(float f) { return Value(f).toString(); }

// Pictures, bars and locks: every image whose container is shown, with
// what differs from a plain white, full picture. A button's own background
// goes with the button and is not listed.
size_t showImages(Session& s) {
  // Counts the lines printed. showCommand adds this to its own count to decide whether to say that
  // nothing is shown.
  size_t n = 0;
  s.engine().forEachObject([&](SceneObject& o) {
    // The parent is tested, not the object itself, so a switched-off picture in a visible
    // container is still listed, as `hidden`. Under a hidden container nothing is listed.
    if (o.getComponent<eng::Button>() || (o.parent() && !o.parent()->activeInHierarchy())) return;
    // A root object has no container to test, so its own switch decides.
    if (!o.parent() && !o.activeSelf()) return;
    auto* img = o.getComponent<eng::Image>();
    if (!img) return;
    const bool shownNow = o.activeInHierarchy() && img->isEnabled();
    s.out() << "  image  " << o.path() << "  " << (shownNow ? "shown" : "hidden");
    if (img->fill() != 1) s.out() << ", fill " << number(img->fill());
    const eng::Rgba c = img->color;
    if (!(c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1))
      s.out() << ", colour (" << number(c.r) << ", " << number(c.g) << ", " << number(c.b) << ", " << number(c.a)
              << ")";
    if (img->picture) s.out() << ", picture " << quoted(img->picture->name);
    if (img->blocksTaps && shownNow) s.out() << ", covers what is drawn before it";
    s.out() << "\n";
    ++n;
  });
  return n;
}

// The sounds played since the last `show`.
void showSounds(Session& s) {
  if (!bridges().audio.plays) return;
  std::vector<std::string> plays = bridges().audio.plays();
  // A reference into the session, so the assignment at the end is remembered for the next `show`.
  // With `from` at 3 and 5 plays recorded, plays 3 and 4 are printed and `from` becomes 5.
  size_t& from = s.soundsShown();
  if (from > plays.size()) from = 0;  // the record was cleared
  if (from < plays.size()) {
    s.out() << "  sounds";
    for (size_t i = from; i < plays.size(); ++i) s.out() << (i == from ? " " : ", ") << plays[i];
    s.out() << "\n";
  }
  from = plays.size();
}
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
  // The quotes choose the stored type: `store set coins "5"` stores a string, `store set coins 5`
  // an int.
  if (t[3].quoted) {
    s.engine().store().setString(key, t[3].str);
    return ok();
  }
  Value v;
  std::string e;
  // parseNumber can also yield a float, so a value such as 1.5 parses and is still refused by the
  // type test. `e` is added to the message when parsing gave a reason.
  if (!parseNumber(t[3].text, v, e) || !v.is<int32_t>())
    return fail("store set " + key + ": the value is an int or a quoted string, found " + t[3].text +
                (e.empty() ? "" : " (" + e + ")"));
  s.engine().store().setInt(key, *v.as<int32_t>());
  return ok();
}

CommandResult clearRecordCommand(Session& s, const Tokens& t) {
  // One handler serves two commands. The command's own name in `t[0]` picks the log or the sound
  // record, and it also words the errors. `on` and `off` are accepted for `log` alone.
  const std::string& c = t[0].text;
  if (c == "log" && t.size() == 2 && (t[1].text == "on" || t[1].text == "off")) {
    s.setEchoInfo(t[1].text == "on");
    return ok();
  }
  if (t.size() != 2 || t[1].text != "clear")
    return fail(c == "log" ? "log clear, log on and log off are the log commands"
                           : c + " clear is the only " + c + " command");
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
  // The three calls run left to right and stop at the first failure, which leaves its reason in
  // `err`. The evaluation is reached when the line as a whole has been read without error.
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
  // The two classes are looked up by name, and either may be null. Later steps test each pointer,
  // so a build with one of them still lists that kind.
  const ClassInfo* text = eng::classes().find("Text");
  const ClassInfo* button = eng::classes().find("Button");
  if (!text && !button) {
    s.out() << "  (" << notInBuild("the UI") << ")\n";
    return ok();
  }
  // Reads the label through the class's field table. A class without a `text` field gives "?", and
  // a value that is not a string is shown in its printed form.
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
  // Searches depth first, the object itself before its children, and skips inactive branches. It
  // returns null when no enabled text is found, and the button is then printed with an empty
  // label. It is a std::function because it calls itself.
  std::function<Component*(SceneObject&)> labelIn = [&](SceneObject& o) -> Component* {
    if (!o.activeInHierarchy()) return nullptr;
    if (Component* c = text ? o.getComponent(*text) : nullptr; c && isOn(*c)) return c;
    for (size_t k = 0; k < o.childCount(); ++k)
      if (Component* c = labelIn(*o.child(k))) return c;
    return nullptr;
  };
  // This pass must finish before the printing pass: a label could be visited before its button is,
  // and it would then be listed as a text of its own.
  e.forEachObject([&](SceneObject& o) {
    if (!button || !o.activeInHierarchy()) return;
    if (Component* b = o.getComponent(*button)) {
      Component* l = labelIn(o);
      if (l) labels.insert(l);
      buttons.emplace_back(b, l);
    }
  });
  size_t shown = 0;
  // The numbers belong to the latest `show`, so the old list is dropped before the new one is
  // filled.
  s.shownButtons().clear();
  e.forEachObject([&](SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    for (size_t k = 0; k < o.componentCount(); ++k) {
      Component* c = o.componentAt(k);
      // isA also accepts classes derived from Text. A disabled text is left out, whereas a
      // disabled button further down is listed and marked so.
      if (text && c->classInfo().isA(*text) && isOn(*c) && !labels.count(c)) {
        s.out() << "  text   " << o.path() << "  " << quoted(textOf(*c)) << "\n";
        ++shown;
      } else if (button && c->classInfo().isA(*button)) {
        Component* l = nullptr;
        for (auto& [b, lb] : buttons)
          if (b == c) l = lb;
        // Stays true when the class has no such field or the field does not hold a bool.
        bool interactable = true;
        if (const eng::FieldInfo* f = c->classInfo().field("interactable"))
          if (auto v = f->read(static_cast<void*>(c)); v.as<bool>()) interactable = *v.as<bool>();
        // Added before the number is printed, so the list's size is this button's number: the
        // first gets 1, which pressTarget reads back as index 0. The list is filled without a
        // terminal too.
        s.shownButtons().emplace_back(&o);
        // The terminal numbers the buttons for `press N`.
        if (s.options().terminal) s.out() << "  [" << s.shownButtons().size() << "]";
        s.out() << "  button " << o.path() << "  " << quoted(l ? textOf(*l) : "") << "  "
                << (isOn(*c) ? "enabled" : "disabled") << ", " << (interactable ? "interactable" : "not interactable")
                << "\n";
        ++shown;
      }
    }
  });
  shown += showImages(s);
  // Ads are drawn over the game by their network, not as widgets.
  if (adnet::AdClients* ads = adnet::clients())
    for (const std::string& a : ads->onScreen()) {
      s.out() << "  ad     " << a << "\n";
      ++shown;
    }
  if (shown == 0) s.out() << "  (no text, button or ad is shown)\n";
  showSounds(s);
  return ok();
}

CommandResult expectCommand(Session&, const Tokens& t) {
  Expectation e;
  std::string err;
  // Parsing starts at word 1, after the command's name. A badly written expectation fails here,
  // before anything is evaluated.
  if (!parseExpectation(t, 1, e, err)) return fail(err);
  Verdict v = evaluate(e);
  return v.holds ? ok() : fail(v.message);
}

}  // namespace app
