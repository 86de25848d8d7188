#include "app/session.h"

#include "engine/ui/button.h"
#include "engine/ui/tap.h"

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <set>

#include "app/expectation.h"
#include "app/reference.h"
#include "app/service_bridge.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/platform/url_opener.h"
#include "packages/adnet/ad_clients.h"

namespace app {

using eng::ClassInfo;
using eng::Component;
using eng::Ref;
using eng::SceneObject;
using eng::Value;

namespace {

// The component's own flag (the non-const `enabled` is the hook).
bool ownFlag(const Component& c) { return c.isEnabled(); }

CommandResult fail(std::string msg) { return {false, std::move(msg), false}; }
CommandResult ok() { return {}; }

// Whole frames covering `seconds` at `dt` per frame; float noise in the
// quotient must not add a frame (0.5 s at 1/60 is 30 frames, not 31).
bool framesFor(double seconds, double dt, long long& n, std::string& err) {
  if (!(seconds >= 0) || !std::isfinite(seconds)) return err = "the seconds must be a number >= 0", false;
  double q = seconds / dt;
  if (q > 1e9) return err = "that is more than a billion frames", false;
  n = static_cast<long long>(std::ceil(q - 1e-9));
  if (n < 0) n = 0;
  return true;
}

bool wantNumber(const std::vector<Token>& t, size_t i, const char* what, float& out, std::string& err) {
  Value v;
  std::string e;
  if (i >= t.size()) return err = std::string(what) + " is missing", false;
  if (!parseNumber(t[i].text, v, e) || !v.toFloat(out))
    return err = std::string(what) + " must be a number, found " + t[i].text, false;
  return true;
}

// Durations stay in double: `seconds 0.1` read as a float is a hair over
// 0.1 s and would cost a whole extra frame.
bool wantSeconds(const std::vector<Token>& t, size_t i, const char* what, double& out, std::string& err) {
  Value v;
  std::string e;
  if (i >= t.size()) return err = std::string(what) + " is missing", false;
  if (!parseNumber(t[i].text, v, e)) return err = std::string(what) + " must be a number, found " + t[i].text, false;
  out = std::strtod(t[i].text.c_str(), nullptr);
  return true;
}

bool wantInt(const std::vector<Token>& t, size_t i, const char* what, int32_t& out, std::string& err) {
  Value v;
  std::string e;
  if (i >= t.size()) return err = std::string(what) + " is missing", false;
  if (!parseNumber(t[i].text, v, e) || !v.is<int32_t>())
    return err = std::string(what) + " must be a whole number, found " + t[i].text, false;
  out = *v.as<int32_t>();
  return true;
}

bool noMore(const std::vector<Token>& t, size_t i, std::string& err) {
  if (i < t.size()) return err = "unexpected " + t[i].text + " at the end of the line", false;
  return true;
}

// The object a reference ends on: an object, or a component's object.
bool resolveObject(const std::vector<Token>& t, size_t& i, SceneObject*& out, std::string& err) {
  Reference r;
  if (!parseReference(t, i, r, err)) return false;
  Place p;
  if (!resolve(r, p, err)) return err = r.text + ": " + err, false;
  out = p.value.asObject();
  if (!out) return err = r.text + " is not an object (found " + describe(p.value) + ")", false;
  return true;
}

// Each live component of `o`, collected first: a hook may add or remove some.
std::vector<Ref<Component>> liveComponents(SceneObject& o) {
  std::vector<Ref<Component>> out;
  for (size_t i = 0; i < o.componentCount(); ++i) out.emplace_back(o.componentAt(i));
  return out;
}

}  // namespace

Session::Session(SessionOptions options, std::ostream& out) : options_(std::move(options)), out_(out) {
  // A fresh process: nothing of an earlier session may show.
  eng::classes().resetStatics();
  eng::log().clear();
  eng::resources().clear();
  eng::setUrlRecordOnly(options_.recordUrlsOnly);
  eng::clearOpenedUrls();
  bridges().audio.earlier.clear();
  installLogEcho();
  if (!options_.savePath) memoryStore_ = eng::makeMemoryStore();
  startApp();
}

Session::~Session() {
  if (engine_) quitApp();
  eng::log().setEcho(nullptr);
}

void Session::installLogEcho() {
  if (!options_.echoLog) {
    eng::log().setEcho(nullptr);
    return;
  }
  std::ostream* out = &out_;
  std::string prefix = options_.logPrefix;
  std::shared_ptr<EchoState> echo = echo_;
  eng::log().setEcho([out, prefix, echo](const eng::LogLine& l) {
    const char* level = l.level == eng::LogLevel::Error     ? "error: "
                        : l.level == eng::LogLevel::Warning ? "warning: "
                                                            : "";
    std::string text = prefix + level + l.text;
    if (text == echo->last) {
      ++echo->repeats;
      return;
    }
    if (echo->repeats > 0) *out << prefix << "(the line above " << echo->repeats + 1 << " times in all)\n";
    echo->last = text;
    echo->repeats = 0;
    *out << text << "\n";
  });
}

void Session::flushLogEcho() {
  if (echo_->repeats > 0) out_ << options_.logPrefix << "(the line above " << echo_->repeats + 1 << " times in all)\n";
  echo_->last.clear();
  echo_->repeats = 0;
}

bool Session::startApp() {
  eng::random().seed(options_.seed);
  std::unique_ptr<eng::SaveStore> store;
  if (options_.savePath) {
    eng::StoreOpenResult r = eng::openSqliteStore(*options_.savePath);
    if (!r.store) {
      startError_ = r.error.empty() ? "cannot open the store file " + *options_.savePath : r.error;
      return false;
    }
    store = std::move(r.store);
  } else {
    store = std::move(memoryStore_);
  }
  engine_ = std::make_unique<eng::Engine>();
  if (!options_.sceneFolder.empty()) engine_->setSceneFolder(options_.sceneFolder);
  engine_->setFrameDuration(options_.frameDuration);
  installServices(*engine_);
  engine_->setStore(std::move(store));
  startError_.clear();
  if (options_.appStarted) options_.appStarted(*engine_);
  return true;
}

void Session::keepPlays() {
  // The record of sounds spans the whole file, restarts included.
  if (bridges().audio.plays) bridges().audio.earlier = bridges().audio.plays();
}

void Session::quitApp() {
  keepPlays();
  // A clean quit: the objects go with their hooks, then every write is kept.
  engine_->clearWorld();
  std::unique_ptr<eng::SaveStore> store = engine_->takeStore();
  store->save();
  if (!options_.savePath) memoryStore_ = std::move(store);
  store.reset();  // closes the file before the engine goes
  engine_.reset();
}

void Session::crashApp() {
  keepPlays();
  // No flush: what the last frames did not commit is gone.
  std::unique_ptr<eng::SaveStore> store = engine_->takeStore();
  store->discardPending();
  engine_.reset();
  if (!options_.savePath) memoryStore_ = std::move(store);
}

void Session::runFrame() {
  if (options_.frameStarting) options_.frameStarting();
  engine_->frame();
  if (options_.frameDone) options_.frameDone();
}

CommandResult Session::execute(const std::string& line) {
  TokenizeResult tr = tokenize(line);
  if (!tr.error.empty()) return fail("bad syntax: " + tr.error);
  if (tr.tokens.empty()) return ok();
  if (!engine_) {
    if (tr.tokens[0].text == "quit") return {true, "", true};
    return fail("the app is not running: " + startError_);
  }
  CommandResult r = run(tr.tokens);
  flushLogEcho();
  return r;
}

CommandResult Session::run(const std::vector<Token>& t) {
  const std::string& c = t[0].text;
  std::string err;
  if (c == "load") return load(t);
  if (c == "frames") return frames(t);
  if (c == "seconds") return seconds(t);
  if (c == "until") return until(t);
  if (c == "dt") {
    double s;
    if (!wantSeconds(t, 1, "dt", s, err) || !noMore(t, 2, err)) return fail(err);
    if (!(s > 0) || s > 10) return fail("the frame duration must be above 0 and at most 10 s, found " + t[1].text);
    options_.frameDuration = s;
    engine_->setFrameDuration(s);
    return ok();
  }
  if (c == "seed") {
    Value v;
    std::string e;
    if (t.size() != 2 || !parseNumber(t[1].text, v, e) || !v.is<int32_t>() || *v.as<int32_t>() < 0)
      return fail("seed needs one whole number >= 0");
    eng::random().seed(static_cast<uint32_t>(*v.as<int32_t>()));
    return ok();
  }
  if (c == "call") return call(t);
  if (c == "press") return press(t);
  if (c == "set") return set(t);
  if (c == "store") return storeCommand(t);
  if (c == "key" || c == "mouse" || c == "axis" || c == "button" || c == "input" || c == "move") return inputCommand(t);
  if (c == "contact") return contact(t);
  if (c == "zone") return zone(t);
  if (c == "restart" || c == "crash") {
    if (!noMore(t, 1, err)) return fail(err);
    if (c == "restart")
      quitApp();
    else
      crashApp();
    eng::classes().resetStatics();
    eng::resources().clear();
    if (!startApp()) return fail("the app could not start again: " + startError_);
    return ok();
  }
  if (c == "log" || c == "sound") {
    if (t.size() != 2 || t[1].text != "clear") return fail(c + " clear is the only " + c + " command");
    if (c == "log") {
      eng::log().clear();
    } else {
      if (!bridges().audio.clearPlays) return fail(notInBuild("the audio service's play record"));
      bridges().audio.clearPlays();
    }
    return ok();
  }
  if (c == "print") return print(t);
  if (c == "show") return noMore(t, 1, err) ? show() : fail(err);
  if (c == "expect") return expect(t, 1);
  if (c == "help") {
    for (const std::string& h : commandHelp()) out_ << h << "\n";
    return ok();
  }
  if (c == "quit") return {true, "", true};
  return fail("unknown command '" + c + "' (help lists the commands)");
}

CommandResult Session::load(const std::vector<Token>& t) {
  if (t.size() != 2) return fail("load needs one scene name or build index");
  std::string name = t[1].quoted ? t[1].str : t[1].text;
  Value v;
  std::string e;
  if (!t[1].quoted && parseNumber(t[1].text, v, e)) {
    int32_t idx;
    if (!v.toInt(idx)) return fail("a build index is a whole number, found " + t[1].text);
    const auto& list = engine_->buildList();
    if (idx < 0 || idx >= static_cast<int32_t>(list.size()))
      return fail("build index " + std::to_string(idx) + " is out of range (the build list has " +
                  std::to_string(list.size()) + " scenes)");
    name = list[static_cast<size_t>(idx)];
  }
  eng::SceneLoadResult r = engine_->loadSceneNow(name);
  if (!r.ok) return fail(r.error);
  return ok();
}

CommandResult Session::frames(const std::vector<Token>& t) {
  int32_t n;
  std::string err;
  if (!wantInt(t, 1, "the number of frames", n, err) || !noMore(t, 2, err)) return fail(err);
  if (n < 0) return fail("the number of frames cannot be negative");
  for (int32_t i = 0; i < n; ++i) runFrame();
  return ok();
}

CommandResult Session::seconds(const std::vector<Token>& t) {
  double s;
  long long n;
  std::string err;
  if (!wantSeconds(t, 1, "the seconds", s, err) || !noMore(t, 2, err) ||
      !framesFor(s, engine_->frameDuration(), n, err))
    return fail(err);
  for (long long i = 0; i < n; ++i) runFrame();
  return ok();
}

CommandResult Session::until(const std::vector<Token>& t) {
  // until CONDITION within S: the condition ends at the last `within`.
  size_t w = t.size();
  for (size_t i = t.size(); i-- > 1;)
    if (t[i].text == "within") {
      w = i;
      break;
    }
  if (w == t.size() || w + 2 != t.size()) return fail("until needs: until CONDITION within SECONDS");
  std::vector<Token> cond(t.begin() + 1, t.begin() + static_cast<long>(w));
  Expectation e;
  std::string err;
  if (!parseExpectation(cond, 0, e, err)) return fail(err);
  double s;
  long long n;
  if (!wantSeconds(t, w + 1, "the seconds", s, err) || !framesFor(s, engine_->frameDuration(), n, err))
    return fail(err);
  Verdict v = evaluate(e);
  for (long long i = 0; i < n && !v.holds; ++i) {
    runFrame();
    v = evaluate(e);
  }
  if (v.holds) return ok();
  return fail("not within " + t[w + 1].text + " s: " + v.message);
}

CommandResult Session::call(const std::vector<Token>& t) {
  size_t i = 1;
  Reference r;
  std::string err;
  if (t.size() < 2) return fail("call needs: call REF ARG...");
  if (!parseReference(t, i, r, err)) return fail(err);
  if (r.steps.empty() || r.steps.back().isIndex)
    return fail("call needs an operation: call Class.Operation ARG... (found " + r.text + ")");
  const std::string op = r.steps.back().name;
  std::vector<Value> args;
  while (i < t.size()) {
    Operand o;
    Value v;
    if (!parseOperand(t, i, o, err) || !evalOperand(o, v, err)) return fail("call " + r.text + ": " + err);
    args.push_back(std::move(v));
  }
  const ClassInfo* cls = nullptr;
  Component* self = nullptr;
  if (r.head == Reference::Head::Class && r.steps.size() == 1 && r.pick == Reference::Pick::First) {
    cls = findClass(r.name, err);
    if (!cls) return fail(err);
    const eng::OperationInfo* o = cls->operation(op, args.size());
    if (!(o && o->isStatic)) {
      self = engine_->findComponent(*cls, true);
      if (!self && cls->hasOperation(op)) return fail("call " + r.text + ": no " + cls->name + " in the loaded scenes");
    }
  } else {
    Place p;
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
    cls = &self->classInfo();
  }
  const eng::OperationInfo* o = cls->operation(op, args.size());
  if (!o) {
    if (cls->hasOperation(op)) {
      std::string counts;
      for (const ClassInfo* k = cls; k; k = k->base)
        for (auto& x : k->operations)
          if (x.name == op) counts += (counts.empty() ? "" : " or ") + std::to_string(x.params.size());
      return fail("call " + r.text + ": " + cls->name + "." + op + " takes " + counts + " argument(s), given " +
                  std::to_string(args.size()));
    }
    return fail("call " + r.text + ": " + cls->name + " has no operation '" + op + "'");
  }
  for (size_t k = 0; k < args.size(); ++k) args[k] = coerceTo(*o->params[k], args[k]);
  Value result;
  if (!eng::invoke(*o, self, args, &result, err)) return fail("call " + r.text + ": " + err);
  if (!result.isNone()) out_ << r.text << " returned " << describe(result) << "\n";
  return ok();
}

CommandResult Session::press(const std::vector<Token>& t) {
  size_t i = 1;
  SceneObject* o = nullptr;
  std::string err;
  if (!resolveObject(t, i, o, err) || !noMore(t, i, err)) return fail("press: " + err);
  if (!o->getComponent<eng::Button>()) return fail("press: object " + o->path() + " has no Button");
  // The engine's one tap rule: a hidden, switched-off or covered button
  // takes no tap.
  const eng::TapResult r = eng::tap(*o);
  if (r.outcome != eng::TapOutcome::Pressed)
    out_ << "press " << o->path() << ": nothing happened (" << r.reason() << ")\n";
  return ok();
}

CommandResult Session::set(const std::vector<Token>& t) {
  size_t i = 1;
  Reference r;
  std::string err;
  if (t.size() < 2) return fail("set needs: set REF VALUE");
  if (!parseReference(t, i, r, err)) return fail(err);
  if (i >= t.size()) return fail("set " + r.text + ": the value is missing");
  Operand o;
  Value v;
  if (!parseOperand(t, i, o, err) || !evalOperand(o, v, err)) return fail("set " + r.text + ": " + err);
  if (!noMore(t, i, err)) return fail(err);
  Place p;
  if (!resolve(r, p, err)) return fail(r.text + ": " + err);
  if (!p.set) return fail(r.text + " cannot be set");
  if (!p.set(v, err)) return fail("set " + r.text + ": " + err);
  return ok();
}

CommandResult Session::storeCommand(const std::vector<Token>& t) {
  if (t.size() == 2 && t[1].text == "clear") {
    engine_->store().clearAll();
    return ok();
  }
  if (t.size() != 4 || t[1].text != "set")
    return fail("store commands: store set KEY VALUE (an int, or a quoted string), store clear");
  std::string key = t[2].quoted ? t[2].str : t[2].text;
  if (key.empty()) return fail("a store key cannot be empty");
  if (t[3].quoted) {
    engine_->store().setString(key, t[3].str);
    return ok();
  }
  Value v;
  std::string e;
  if (!parseNumber(t[3].text, v, e) || !v.is<int32_t>())
    return fail("store set " + key + ": the value is an int or a quoted string, found " + t[3].text +
                (e.empty() ? "" : " (" + e + ")"));
  engine_->store().setInt(key, *v.as<int32_t>());
  return ok();
}

CommandResult Session::inputCommand(const std::vector<Token>& t) {
  const std::string& c = t[0].text;
  const InputBridge& in = bridges().input;
  std::string err;
  if (c == "input" || c == "move") {
    const CombatInputBridge& combat = bridges().combat;
    if (c == "input") {
      static const std::set<std::string> actions{"PUNCH", "KICK", "JUMP", "DEFEND", "WEAPONATTACK"};
      if (t.size() != 2 || !actions.count(t[1].text))
        return fail("input needs one of PUNCH, KICK, JUMP, DEFEND, WEAPONATTACK");
      if (!combat.action) return fail("input: " + notInBuild("the fighting framework's combat input"));
      return combat.action(t[1].text, err) ? ok() : fail("input " + t[1].text + ": " + err);
    }
    float x, y;
    if (!wantNumber(t, 1, "move X", x, err) || !wantNumber(t, 2, "move Y", y, err) || !noMore(t, 3, err))
      return fail(err);
    if (!combat.move) return fail("move: " + notInBuild("the fighting framework's directional input"));
    return combat.move(x, y, err) ? ok() : fail("move: " + err);
  }
  if (c == "axis") {
    float v;
    if (t.size() < 2) return fail("axis needs: axis NAME VALUE");
    std::string name = t[1].quoted ? t[1].str : t[1].text;
    if (!wantNumber(t, 2, "the axis value", v, err) || !noMore(t, 3, err)) return fail(err);
    if (!in.axis) return fail("axis: " + notInBuild("the input service"));
    return in.axis(name, v, err) ? ok() : fail("axis " + name + ": " + err);
  }
  if (t.size() < 2)
    return fail(c + " needs an action: down, up" + (c == "button" ? "" : ", tap") + (c == "mouse" ? ", at" : ""));
  const std::string& action = t[1].text;
  if (c == "mouse" && action == "at") {
    float x, y;
    if (!wantNumber(t, 2, "mouse X", x, err) || !wantNumber(t, 3, "mouse Y", y, err) || !noMore(t, 4, err))
      return fail(err);
    if (!in.mouseAt) return fail("mouse: " + notInBuild("the input service"));
    in.mouseAt(x, y);
    return ok();
  }
  if (action != "down" && action != "up" && (action != "tap" || c == "button"))
    return fail(c + " " + action + ": expected down, up" + (c == "button" ? "" : " or tap"));
  Press p = action == "down" ? Press::Down : action == "up" ? Press::Up : Press::Tap;
  if (t.size() != 3) return fail(c + " " + action + " needs one name");
  std::string name = t[2].quoted ? t[2].str : t[2].text;
  bool done = false;
  if (c == "key") {
    if (!in.key) return fail("key: " + notInBuild("the input service"));
    done = in.key(name, p, err);
  } else if (c == "mouse") {
    int32_t b;
    if (!wantInt(t, 2, "the mouse button", b, err)) return fail(err);
    if (b < 0 || b > 2) return fail("the mouse button is 0, 1 or 2, found " + name);
    if (!in.mouseButton) return fail("mouse: " + notInBuild("the input service"));
    done = in.mouseButton(b, p, err);
  } else {
    if (!in.button) return fail("button: " + notInBuild("the input service"));
    done = in.button(name, p, err);
  }
  return done ? ok() : fail(c + " " + action + " " + name + ": " + err);
}

CommandResult Session::contact(const std::vector<Token>& t) {
  size_t i = 1;
  SceneObject *a = nullptr, *b = nullptr;
  std::string err;
  if (!resolveObject(t, i, a, err) || !resolveObject(t, i, b, err) || !noMore(t, i, err))
    return fail("contact: " + err);
  Ref<SceneObject> ra(a), rb(b);
  for (auto [self, other] : {std::pair{ra, rb}, std::pair{rb, ra}})
    for (auto& c : liveComponents(*self)) {
      if (!self || !other) break;
      if (c && c->isActiveAndEnabled()) c->contactBegan(*other);
    }
  return ok();
}

CommandResult Session::zone(const std::vector<Token>& t) {
  if (t.size() < 2 || (t[1].text != "enter" && t[1].text != "stay" && t[1].text != "exit"))
    return fail("zone needs: zone enter|stay|exit TRIGGER OBJECT");
  size_t i = 2;
  SceneObject *trigger = nullptr, *o = nullptr;
  std::string err;
  if (!resolveObject(t, i, trigger, err) || !resolveObject(t, i, o, err) || !noMore(t, i, err))
    return fail("zone: " + err);
  // The trigger's own volume when it has one; the other side's first collider.
  auto colliderOf = [](SceneObject& x, bool preferTrigger) -> eng::Collider* {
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
  for (auto [self, other] : {std::pair{Ref<SceneObject>(trigger), ro}, std::pair{Ref<SceneObject>(o), rt}}) {
    if (!self) continue;
    for (auto& c : liveComponents(*self)) {
      eng::Collider* col = other.get();
      if (!col) break;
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

CommandResult Session::print(const std::vector<Token>& t) {
  size_t i = 1;
  Operand o;
  Value v;
  std::string err;
  if (!parseOperand(t, i, o, err) || !noMore(t, i, err) || !evalOperand(o, v, err)) return fail("print: " + err);
  out_ << o.text << " = " << describe(v) << "\n";
  return ok();
}

CommandResult Session::show() {
  eng::Engine& e = *engine_;
  out_ << "scene " << (e.activeSceneName().empty() ? "(none)" : quoted(e.activeSceneName())) << " (build index "
       << e.activeSceneIndex() << "), time scale " << e.time().timeScale() << "\n";
  const ClassInfo* text = eng::classes().find("Text");
  const ClassInfo* button = eng::classes().find("Button");
  if (!text && !button) {
    out_ << "  (" << notInBuild("the UI") << ")\n";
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
    if (Component* c = text ? o.getComponent(*text) : nullptr; c && ownFlag(*c)) return c;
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
      if (text && c->classInfo().isA(*text) && ownFlag(*c) && !labels.count(c)) {
        out_ << "  text   " << o.path() << "  " << quoted(textOf(*c)) << "\n";
        ++shown;
      } else if (button && c->classInfo().isA(*button)) {
        Component* l = nullptr;
        for (auto& [b, lb] : buttons)
          if (b == c) l = lb;
        bool interactable = true;
        if (const eng::FieldInfo* f = c->classInfo().field("interactable"))
          if (auto v = f->read(static_cast<void*>(c)); v.as<bool>()) interactable = *v.as<bool>();
        out_ << "  button " << o.path() << "  " << quoted(l ? textOf(*l) : "") << "  "
             << (ownFlag(*c) ? "enabled" : "disabled") << ", " << (interactable ? "interactable" : "not interactable")
             << "\n";
        ++shown;
      }
    }
  });
  // Ads are drawn over the game by their network, not as widgets.
  if (adnet::AdClients* ads = adnet::clients())
    for (const std::string& a : ads->onScreen()) {
      out_ << "  ad     " << a << "\n";
      ++shown;
    }
  if (shown == 0) out_ << "  (no text, button or ad is shown)\n";
  return ok();
}

CommandResult Session::expect(const std::vector<Token>& t, size_t from) {
  Expectation e;
  std::string err;
  if (!parseExpectation(t, from, e, err)) return fail(err);
  Verdict v = evaluate(e);
  return v.holds ? ok() : fail(v.message);
}

const std::vector<std::string>& Session::commandHelp() {
  static const std::vector<std::string> h = {
      "load NAME | load INDEX          load a scene now",
      "frames N | seconds S            run frames",
      "until CONDITION within S        run frames until the condition holds",
      "dt S | seed N                   frame duration; reseed the random source",
      "call REF ARG...                 call an operation (call UIManager.ShowMenu \"GameOver\")",
      "press REF                       tap the button on that object",
      "set REF VALUE                   set a field, static, member, time.scale, audio.volume",
      "store set KEY VALUE | store clear",
      "key down|up|tap NAME, mouse down|up|tap B, mouse at X Y, axis NAME V, button down|up NAME",
      "input ACTION | move X Y         fighting input",
      "contact A B | zone enter|stay|exit T O",
      "restart | crash                 quit cleanly or crash, then start again",
      "log clear | sound clear",
      "print REF | show",
      "expect REF OP VALUE [TOL]       OP: == != < <= > >= ~",
      "expect log|nolog \"LINE\", logcount \"LINE\" OP N, sound|nosound CLIP, soundcount CLIP OP N,",
      "       url \"ADDRESS\", urlcount OP N",
      "help | quit",
  };
  return h;
}

}  // namespace app
