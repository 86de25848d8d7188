// Commands on the input service; each is seen by the next frame.

#include <algorithm>
#include <set>

#include "app/command_args.h"
#include "app/command_handlers.h"
#include "app/service_bridge.h"
#include "app/session.h"

namespace app {

namespace {

// `CMD down|up|tap NAME` (buttons have no tap; the mouse also has `at` and
// `over`).
bool readPress(const Tokens& t, Press& p, std::string& name, std::string& err) {
  const std::string& c = t[0].text;
  // The comma operator stores the message in `err` and then yields false, so this one statement
  // both explains and refuses. The same form returns the other errors below.
  if (t.size() < 2)
    return err = c + " needs an action: down, up" + (c == "button" ? "" : ", tap") + (c == "mouse" ? ", at, over" : ""),
           false;
  const std::string& action = t[1].text;
  // `tap` is refused for `button` here, so the choice of `p` below can take whatever is neither
  // down nor up as a tap.
  if (action != "down" && action != "up" && (action != "tap" || c == "button"))
    return err = c + " " + action + ": expected down, up" + (c == "button" ? "" : " or tap"), false;
  p = action == "down" ? Press::Down : action == "up" ? Press::Up : Press::Tap;
  // Exactly three words must be there: the command, the action and the name. A name with a space
  // in it has to be quoted to count as one word.
  if (t.size() != 3) return err = c + " " + action + " needs one name", false;
  name = t[2].quoted ? t[2].str : t[2].text;
  return true;
}

// Shared ending of the key, mouse button and button commands. `err` is read when `done` is false
// and ignored otherwise. `t` must hold the action word, which readPress has checked by then.
CommandResult pressed(const Tokens& t, const std::string& name, bool done, const std::string& err) {
  return done ? ok() : fail(t[0].text + " " + t[1].text + " " + name + ": " + err);
}

}  // namespace

CommandResult keyCommand(Session&, const Tokens& t) {
  Press p;
  std::string name, err;
  if (!readPress(t, p, name, err)) return fail(err);
  const InputBridge& in = bridges().input;
  // The bridge's hooks are tested before use because an empty one means this build has no such
  // service. The words are read first, so a badly written command is reported as such in either
  // case.
  if (!in.key) return fail("key: " + notInBuild("the input service"));
  bool done = in.key(name, p, err);
  return pressed(t, name, done, err);
}

CommandResult mouseCommand(Session&, const Tokens& t) {
  const InputBridge& in = bridges().input;
  std::string err;
  // `over` and `at` are taken out before readPress, which knows down, up and tap alone and would
  // refuse them.
  if (t.size() >= 2 && t[1].text == "over") {
    // resolveObject moves `i` past the words of the object, so noMore can then refuse anything
    // after it.
    size_t i = 2;
    eng::SceneObject* o = nullptr;
    if (!resolveObject(t, i, o, err) || !noMore(t, i, err)) return fail("mouse over: " + err);
    if (!in.mouseOver) return fail("mouse: " + notInBuild("the input service"));
    return in.mouseOver(*o, err) ? ok() : fail("mouse over " + o->path() + ": " + err);
  }
  if (t.size() >= 2 && t[1].text == "at") {
    float x, y;
    if (!wantNumber(t, 2, "mouse X", x, err) || !wantNumber(t, 3, "mouse Y", y, err) || !noMore(t, 4, err))
      return fail(err);
    if (!in.mouseAt) return fail("mouse: " + notInBuild("the input service"));
    in.mouseAt(x, y);
    return ok();
  }
  Press p;
  std::string name;
  if (!readPress(t, p, name, err)) return fail(err);
  int32_t b;
  // readPress has made sure that the third word exists. It is read a second time here as a number:
  // `mouse down 1` gives b = 1, while `name` keeps the text for the messages.
  if (!wantInt(t, 2, "the mouse button", b, err)) return fail(err);
  if (b < 0 || b > 2) return fail("the mouse button is 0, 1 or 2, found " + name);
  if (!in.mouseButton) return fail("mouse: " + notInBuild("the input service"));
  bool done = in.mouseButton(b, p, err);
  return pressed(t, name, done, err);
}

CommandResult axisCommand(Session&, const Tokens& t) {
  const InputBridge& in = bridges().input;
  float v;
  std::string err;
  if (t.size() < 2) return fail("axis needs: axis NAME VALUE");
  std::string name = t[1].quoted ? t[1].str : t[1].text;
  // In `axis Vertical 1` the name is word 1 and the value word 2, so a word at index 3 is one too
  // many.
  if (!wantNumber(t, 2, "the axis value", v, err) || !noMore(t, 3, err)) return fail(err);
  if (!in.axis) return fail("axis: " + notInBuild("the input service"));
  return in.axis(name, v, err) ? ok() : fail("axis " + name + ": " + err);
}

CommandResult buttonCommand(Session&, const Tokens& t) {
  Press p;
  std::string name, err;
  if (!readPress(t, p, name, err)) return fail(err);
  const InputBridge& in = bridges().input;
  if (!in.button) return fail("button: " + notInBuild("the input service"));
  bool done = in.button(name, p, err);
  return pressed(t, name, done, err);
}

CommandResult inputCommand(Session&, const Tokens& t) {
  static const std::set<std::string> actions{"PUNCH", "KICK", "JUMP", "DEFEND", "WEAPONATTACK"};
  // The spelling is compared exactly, capitals included: `input PUNCH` passes and `input punch` is
  // refused before the combat hook is asked.
  if (t.size() != 2 || !actions.count(t[1].text))
    return fail("input needs one of PUNCH, KICK, JUMP, DEFEND, WEAPONATTACK");
  const CombatInputBridge& combat = bridges().combat;
  std::string err;
  if (!combat.action) return fail("input: " + notInBuild("the fighting framework's combat input"));
  return combat.action(t[1].text, err) ? ok() : fail("input " + t[1].text + ": " + err);
}

CommandResult tiltCommand(Session&, const Tokens& t) {
  // Y and Z may be left out and then stay 0, so `tilt 0.3` sends (0.3, 0, 0).
  float x, y = 0, z = 0;
  std::string err;
  if (!wantNumber(t, 1, "tilt X", x, err)) return fail(err);
  if (t.size() > 2 && !wantNumber(t, 2, "tilt Y", y, err)) return fail(err);
  if (t.size() > 3 && !wantNumber(t, 3, "tilt Z", z, err)) return fail(err);
  // The first index that must be empty depends on how many values came. `tilt 0.3` has 2 words and
  // checks index 2, its end; with 5 words the check is at index 4 and finds the extra one.
  if (!noMore(t, std::min<size_t>(t.size(), 4), err)) return fail(err);
  const InputBridge& in = bridges().input;
  if (!in.tilt) return fail("tilt: " + notInBuild("the input service"));
  in.tilt(x, y, z);
  return ok();
}

CommandResult moveCommand(Session&, const Tokens& t) {
  float x, y;
  std::string err;
  if (!wantNumber(t, 1, "move X", x, err) || !wantNumber(t, 2, "move Y", y, err) || !noMore(t, 3, err))
    return fail(err);
  const CombatInputBridge& combat = bridges().combat;
  // Movement goes through the combat bridge, not the input bridge that axis and tilt use, so it
  // can be absent when those are present.
  if (!combat.move) return fail("move: " + notInBuild("the fighting framework's directional input"));
  return combat.move(x, y, err) ? ok() : fail("move: " + err);
}

}  // namespace app
