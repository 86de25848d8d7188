// Commands on the objects and their components.

#include <algorithm>
#include <ostream>

#include "app/command_args.h"
#include "app/command_handlers.h"
#include "app/expectation.h"
#include "app/reference.h"
#include "app/service_bridge.h"
#include "app/session.h"
#include "engine/physics/collider.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/tap.h"

namespace app {

using eng::ClassInfo;
using eng::Component;
using eng::Ref;
using eng::SceneObject;
using eng::Value;

namespace {

// Each live component of `o`, collected first: a hook may add or remove some.
std::vector<Ref<Component>> liveComponents(SceneObject& o) {
  // Holds Refs instead of raw pointers, so a component that is destroyed while the callers loop
  // shows up as null and can be skipped.
  std::vector<Ref<Component>> out;
  for (size_t i = 0; i < o.componentCount(); ++i) out.emplace_back(o.componentAt(i));
  return out;
}

}  // namespace

// Runs in three stages: the words are read and the arguments evaluated, the target is found, then
// the operation with that number of arguments is picked and invoked. A failure in an earlier stage
// returns before anything is invoked.
CommandResult callCommand(Session& s, const Tokens& t) {
  size_t i = 1;
  Reference r;
  std::string err;
  if (t.size() < 2) return fail("call needs: call REF ARG...");
  if (!parseReference(t, i, r, err)) return fail(err);
  // The last step of the reference is the operation's name, so it must exist and must not be an
  // index.
  if (r.steps.empty() || r.steps.back().isIndex)
    return fail("call needs an operation: call Class.Operation ARG... (found " + r.text + ")");
  const std::string op = r.steps.back().name;
  std::vector<Value> args;
  // parseOperand moves `i` past the words of each argument, so the loop ends when the line is used
  // up. Calling with no argument leaves `args` empty.
  while (i < t.size()) {
    Operand o;
    Value v;
    if (!parseOperand(t, i, o, err) || !evalOperand(o, v, err)) return fail("call " + r.text + ": " + err);
    args.push_back(std::move(v));
  }
  const ClassInfo* cls = nullptr;
  Component* self = nullptr;
  // The plain form `Class.Operation`. Other references, with more steps or another pick, are
  // resolved to a component or an object in the branch below.
  if (r.head == Reference::Head::Class && r.steps.size() == 1 && r.pick == Reference::Pick::First) {
    cls = findClass(r.name, err);
    if (!cls) return fail(err);
    const eng::OperationInfo* o = cls->operation(op, args.size());
    // A static operation that fits the argument count needs no component, so `self` stays null and
    // the call works even when the scene holds none.
    if (!(o && o->isStatic)) {
      self = s.engine().findComponent(*cls, true);
      // A missing component is reported when the class does have the operation. Otherwise the code
      // goes on, and the lookup below gives the more useful message that there is no such
      // operation.
      if (!self && cls->hasOperation(op)) return fail("call " + r.text + ": no " + cls->name + " in the loaded scenes");
    }
  } else {
    Place p;
    // Resolves everything but the last step, which is the operation and not a field to read.
    if (!resolvePrefix(r, r.steps.size() - 1, p, err)) return fail(r.text + ": " + err);
    if (auto c = p.value.as<Ref<Component>>(); c && c->get()) {
      self = c->get();
    } else if (SceneObject* o = p.value.asObject()) {
      // An object: the first of its components that has the operation.
      for (size_t k = 0; k < o->componentCount() && !self; ++k)
        if (o->componentAt(k)->classInfo().hasOperation(op)) self = o->componentAt(k);
      if (!self) return fail("call " + r.text + ": no component of " + o->path() + " has an operation '" + op + "'");
    } else {
      return fail("call " + r.text + ": " + describe(p.value) + " is not a component");
    }
    // Uses the class of the component actually found, which may be derived from the one the user
    // named.
    cls = &self->classInfo();
  }
  const eng::OperationInfo* o = cls->operation(op, args.size());
  if (!o) {
    if (cls->hasOperation(op)) {
      std::string counts;
      // Walks up the base classes to collect each argument count the name accepts. If the class
      // has a version with 1 parameter and its base one with 2, the message says `takes 1 or 2
      // argument(s)`.
      for (const ClassInfo* k = cls; k; k = k->base)
        for (auto& x : k->operations)
          if (x.name == op) counts += (counts.empty() ? "" : " or ") + std::to_string(x.params.size());
      return fail("call " + r.text + ": " + cls->name + "." + op + " takes " + counts + " argument(s), given " +
                  std::to_string(args.size()));
    }
    return fail("call " + r.text + ": " + cls->name + " has no operation '" + op + "'");
  }
  // `o` was chosen by the number of arguments, so `params` can be indexed alongside `args`. Each
  // value is fitted to the type of its parameter before the call.
  for (size_t k = 0; k < args.size(); ++k) args[k] = coerceTo(*o->params[k], args[k]);
  Value result;
  if (!eng::invoke(*o, self, args, &result, err)) return fail("call " + r.text + ": " + err);
  // An operation that returns nothing prints nothing.
  if (!result.isNone()) s.out() << r.text << " returned " << describe(result) << "\n";
  return ok();
}

namespace {

// What `press` may name: a reference, the path `show` prints (with or
// without `object:`), or at the terminal the number `show` gave a button.
SceneObject* pressTarget(Session& s, const Tokens& t, std::string& err) {
  if (t.size() == 2 && !t[1].quoted && s.options().terminal &&
      t[1].text.find_first_not_of("0123456789") == std::string::npos) {
    // At most nine digits are converted, so the value cannot exceed 999999999 and std::stoul has
    // no overflow to throw on. Longer input is cut, not rejected here.
    const size_t n = std::stoul(t[1].text.substr(0, 9));
    const auto& listed = s.shownButtons();
    // Numbers start at 1, as `show` prints them: `press 3` reads `listed[2]`. An empty list gets
    // its own message.
    if (n < 1 || n > listed.size()) {
      err = listed.empty()
                ? "no numbered buttons yet: `show` numbers them"
                : "there is no button " + t[1].text + " (the last show listed " + std::to_string(listed.size()) + ")";
      return nullptr;
    }
    // The list holds references to the objects, and one that is gone reads as null. The caller
    // then gets null together with this reason.
    if (!listed[n - 1]) err = "button " + t[1].text + " is gone since the last show";
    return listed[n - 1].get();
  }
  size_t i = 1;
  SceneObject* o = nullptr;
  // The ordinary reading comes first. Its error stays in `err` and is what the user sees if the
  // second attempt fails as well, since that one writes to `again`.
  if (resolveObject(t, i, o, err) && noMore(t, i, err)) return o;
  if (t.size() >= 2) {
    // The tokenizer splits a bare path at its slashes; put it back together.
    std::string path;
    for (size_t k = 1; k < t.size(); ++k) path += t[k].quoted ? t[k].str : t[k].text;
    // Each name of the path on its own, quoted when it holds a space.
    std::string ref = "object:";
    // Cuts the path at its slashes. For `Main Menu/Play`, 14 characters long, the first slash is
    // at 9, so `Main Menu` is taken and quoted for its space. `a` becomes 10, `Play` follows, and
    // `a` = 15 ends the loop. The result is `object:"Main Menu"/Play`.
    for (size_t a = 0; a <= path.size();) {
      size_t b = std::min(path.find('/', a), path.size());
      std::string name = path.substr(a, b - a);
      ref += (a ? "/" : "") + (name.find_first_of(" \t\"") == std::string::npos ? name : quoted(name));
      a = b + 1;
    }
    TokenizeResult asObject = tokenize(ref);
    std::string again;
    size_t k = 0;
    if (asObject.error.empty() && resolveObject(asObject.tokens, k, o, again)) return o;
  }
  return nullptr;
}

// The shown blocking widgets (open dialogs), for saying what a press opened
// or closed.
std::vector<SceneObject*> openDialogs(eng::Engine& e) {
  std::vector<SceneObject*> out;
  e.forEachObject([&](SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    // A dialog is recognised by an enabled image that blocks taps, on an object that is active
    // together with its parents.
    if (auto* img = o.getComponent<eng::Image>(); img && img->blocksTaps && img->isEnabled()) out.push_back(&o);
  });
  return out;
}

}  // namespace

CommandResult pressCommand(Session& s, const Tokens& t) {
  std::string err;
  SceneObject* o = pressTarget(s, t, err);
  if (!o) return fail("press: " + err);
  if (!o->getComponent<eng::Button>()) return fail("press: object " + o->path() + " has no Button");
  eng::Engine& e = s.engine();
  const bool terminal = s.options().terminal;
  // Copied before the tap, since the button's own handlers may change or remove the object and the
  // path is printed afterwards.
  const std::string path = o->path();
  std::vector<SceneObject*> before;
  // The dialogs and the pending scene are recorded before the tap so that the report can tell what
  // the tap changed.
  if (terminal) before = openDialogs(e);
  const std::string loadBefore = e.pendingSceneName();
  // The engine's one tap rule: a hidden, switched-off or covered button
  // takes no tap.
  const eng::TapResult r = eng::tap(*o);
  // A refused tap is reported but does not fail the command. A script that depends on the press
  // has to check its effect with an `expect`.
  if (r.outcome != eng::TapOutcome::Pressed) {
    s.out() << "press " << path << ": nothing happened (" << r.reason() << ")\n";
    return ok();
  }
  // Outside the terminal a successful press prints nothing.
  if (!terminal) return ok();
  s.out() << "pressed " << path;
  const std::string loadAfter = e.pendingSceneName();
  // A scene that was already waiting to load before the tap is not credited to it.
  if (!loadAfter.empty() && loadAfter != loadBefore)
    s.out() << ": scene " << quoted(loadAfter) << " loads with the next frame";
  const std::vector<SceneObject*> after = openDialogs(e);
  auto has = [](const std::vector<SceneObject*>& v, SceneObject* x) {
    return std::find(v.begin(), v.end(), x) != v.end();
  };
  // An object in the later list but not in the earlier one is a dialog that this tap opened.
  for (SceneObject* d : after)
    if (!has(before, d)) s.out() << "; opened " << d->path();
  for (SceneObject* d : before)
    if (!has(after, d)) s.out() << "; closed " << d->path();
  s.out() << "\n";
  return ok();
}

CommandResult setCommand(Session&, const Tokens& t) {
  size_t i = 1;
  Reference r;
  std::string err;
  if (t.size() < 2) return fail("set needs: set REF VALUE");
  if (!parseReference(t, i, r, err)) return fail(err);
  if (i >= t.size()) return fail("set " + r.text + ": the value is missing");
  Operand o;
  Value v;
  // The value is evaluated before the target is resolved, so an error in the value is reported
  // first and nothing has been written yet.
  if (!parseOperand(t, i, o, err) || !evalOperand(o, v, err)) return fail("set " + r.text + ": " + err);
  if (!noMore(t, i, err)) return fail(err);
  Place p;
  if (!resolve(r, p, err)) return fail(r.text + ": " + err);
  // Some places can be read but have no setter, and `p.set` is then empty. The setter itself may
  // also refuse the value and gives its reason in `err`.
  if (!p.set) return fail(r.text + " cannot be set");
  if (!p.set(v, err)) return fail("set " + r.text + ": " + err);
  return ok();
}

CommandResult contactCommand(Session&, const Tokens& t) {
  size_t i = 1;
  SceneObject *a = nullptr, *b = nullptr;
  std::string err;
  if (!resolveObject(t, i, a, err) || !resolveObject(t, i, b, err) || !noMore(t, i, err))
    return fail("contact: " + err);
  Ref<SceneObject> ra(a), rb(b);
  // Both sides are told: first the components of `a` receive `b`, then those of `b` receive `a`.
  for (auto [self, other] : {std::pair{ra, rb}, std::pair{rb, ra}})
    for (auto& c : liveComponents(*self)) {
      // A hook may destroy either object, so both are tested again before each component is
      // called.
      if (!self || !other) break;
      if (c && c->isActiveAndEnabled()) c->contactBegan(*other);
    }
  return ok();
}

CommandResult zoneCommand(Session&, const Tokens& t) {
  // The action is limited to three words here, which lets the last branch of the loop below stand
  // for `exit` without a test.
  if (t.size() < 2 || (t[1].text != "enter" && t[1].text != "stay" && t[1].text != "exit"))
    return fail("zone needs: zone enter|stay|exit TRIGGER OBJECT");
  size_t i = 2;
  SceneObject *trigger = nullptr, *o = nullptr;
  std::string err;
  if (!resolveObject(t, i, trigger, err) || !resolveObject(t, i, o, err) || !noMore(t, i, err))
    return fail("zone: " + err);
  // The trigger's own volume when it has one; the other side's first collider.
  auto colliderOf = [](SceneObject& x, bool preferTrigger) -> eng::Collider* {
    // Remembers the first collider as the fallback. When a trigger is preferred and the first of
    // two colliders is solid, the second one is returned if it is a trigger; with no trigger at
    // all the first is used.
    eng::Collider* first = nullptr;
    for (eng::Collider* c : x.getComponents<eng::Collider>()) {
      if (!first) first = c;
      if (preferTrigger && c->isTrigger) return c;
    }
    return first;
  };
  eng::Collider* tc = colliderOf(*trigger, true);
  eng::Collider* oc = colliderOf(*o, false);
  if (!tc) return fail("zone: object " + trigger->path() + " has no Collider");
  if (!oc) return fail("zone: object " + o->path() + " has no Collider");
  const std::string& how = t[1].text;
  Ref<eng::Collider> rt(tc), ro(oc);
  // The pairs are crossed: the components of the trigger object receive the other object's
  // collider, and the components of that object receive the trigger's.
  for (auto [self, other] : {std::pair{Ref<SceneObject>(trigger), ro}, std::pair{Ref<SceneObject>(o), rt}}) {
    if (!self) continue;
    for (auto& c : liveComponents(*self)) {
      // Read again for every component, because the hook called just before may have destroyed the
      // collider. The remaining components of this side are then skipped.
      eng::Collider* col = other.get();
      if (!col) break;
      // Skips components that an earlier hook removed or switched off during this same command.
      if (!c || !c->isActiveAndEnabled()) continue;
      if (how == "enter")
        c->zoneEntered(*col);
      else if (how == "stay")
        c->zoneStayed(*col);
      else
        c->zoneExited(*col);
    }
  }
  return ok();
}

}  // namespace app
