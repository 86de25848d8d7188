// Commands for scenes, time, the app's life and the session itself.

#include <ostream>

#include "app/command_args.h"
#include "app/command_handlers.h"
#include "app/command_table.h"
#include "app/expectation.h"
#include "app/session.h"
#include "engine/core/random.h"

namespace app {

using eng::Value;

CommandResult loadCommand(Session& s, const Tokens& t) {
  if (t.size() != 2) return fail("load needs one scene name or build index");
  std::string name = t[1].quoted ? t[1].str : t[1].text;
  Value v;
  std::string e;
  // A quoted word is taken as a scene name even when it looks like a number: `load "2"` asks for
  // the scene called 2, `load 2` for build index 2. A bare word that is no number keeps its text
  // as the name.
  if (!t[1].quoted && parseNumber(t[1].text, v, e)) {
    int32_t idx;
    if (!v.toInt(idx)) return fail("a build index is a whole number, found " + t[1].text);
    const auto& list = s.engine().buildList();
    // The range is checked before the cast to size_t below, where a negative index would turn into
    // a huge one. With 3 scenes the valid indexes are 0 to 2.
    if (idx < 0 || idx >= static_cast<int32_t>(list.size()))
      return fail("build index " + std::to_string(idx) + " is out of range (the build list has " +
                  std::to_string(list.size()) + " scenes)");
    name = list[static_cast<size_t>(idx)];
  }
  eng::SceneLoadResult r = s.engine().loadSceneNow(name);
  if (!r.ok) return fail(r.error);
  return ok();
}

CommandResult framesCommand(Session& s, const Tokens& t) {
  int32_t n;
  std::string err;
  if (!wantInt(t, 1, "the number of frames", n, err) || !noMore(t, 2, err)) return fail(err);
  // Zero is accepted and runs no frame.
  if (n < 0) return fail("the number of frames cannot be negative");
  for (int32_t i = 0; i < n; ++i) s.runFrame();
  return ok();
}

CommandResult secondsCommand(Session& s, const Tokens& t) {
  double sec;
  long long n;
  std::string err;
  // The seconds become a whole number of frames at the engine's present frame duration, so an
  // earlier `dt` changes how many frames the same line runs. The count is fixed before the first
  // frame.
  if (!wantSeconds(t, 1, "the seconds", sec, err) || !noMore(t, 2, err) ||
      !framesFor(sec, s.engine().frameDuration(), n, err))
    return fail(err);
  for (long long i = 0; i < n; ++i) s.runFrame();
  return ok();
}

CommandResult untilCommand(Session& s, const Tokens& t) {
  // until CONDITION within S: the condition ends at the last `within`.
  size_t w = t.size();
  // Searches from the last word down to index 1; the test comes before the decrement, so index 0,
  // the command's name, is not looked at. For `until Score == 5 within 3` there are 6 words,
  // `within` is found at 4, and 4 + 2 = 6 passes the check below.
  for (size_t i = t.size(); i-- > 1;)
    if (t[i].text == "within") {
      w = i;
      break;
    }
  if (w == t.size() || w + 2 != t.size()) return fail("until needs: until CONDITION within SECONDS");
  // Copies the words between the command's name and `within`, so the parser sees the condition
  // alone and can refuse what is left over at its end.
  std::vector<Token> cond(t.begin() + 1, t.begin() + static_cast<long>(w));
  Expectation e;
  std::string err;
  if (!parseExpectation(cond, 0, e, err)) return fail(err);
  double sec;
  long long n;
  if (!wantSeconds(t, w + 1, "the seconds", sec, err) || !framesFor(sec, s.engine().frameDuration(), n, err))
    return fail(err);
  // Judged once before any frame runs, so a condition that is already true costs no time and can
  // be met with a wait of 0 s. The `false` skips the wording of a failed comparison, which would
  // otherwise be built for each frame.
  Verdict v = evaluate(e, false);
  // An evaluation that ends in an error also counts as not holding, so the wait goes on: an object
  // that is missing now may exist some frames later.
  for (long long i = 0; i < n && !v.holds; ++i) {
    s.runFrame();
    v = evaluate(e, false);
  }
  if (v.holds) return ok();
  // An unmet comparison left its message empty because of that `false`, so it is evaluated again
  // to get the words. No frame runs in between.
  if (v.message.empty()) v = evaluate(e);
  return fail("not within " + t[w + 1].text + " s: " + v.message);
}

CommandResult dtCommand(Session& s, const Tokens& t) {
  double sec;
  std::string err;
  if (!wantSeconds(t, 1, "dt", sec, err) || !noMore(t, 2, err)) return fail(err);
  // Written as `!(sec > 0)` so that a NaN, for which every comparison is false, is refused too.
  // Exactly 10 is still allowed.
  if (!(sec > 0) || sec > 10) return fail("the frame duration must be above 0 and at most 10 s, found " + t[1].text);
  s.options().frameDuration = sec;
  s.engine().setFrameDuration(sec);
  return ok();
}

CommandResult seedCommand(Session&, const Tokens& t) {
  Value v;
  std::string e;
  // The order matters: `v` is dereferenced after the type test has passed. A float is refused, and
  // the seed can be at most the largest int32_t, 2147483647.
  if (t.size() != 2 || !parseNumber(t[1].text, v, e) || !v.is<int32_t>() || *v.as<int32_t>() < 0)
    return fail("seed needs one whole number >= 0");
  eng::random().seed(static_cast<uint32_t>(*v.as<int32_t>()));
  return ok();
}

CommandResult restartCommand(Session& s, const Tokens& t) {
  std::string err;
  if (!noMore(t, 1, err)) return fail(err);
  std::string lost;
  // `crash` shares this handler and differs in the flag passed to restartApp. There are two kinds
  // of failure: the start itself, told by the return value, and lost progress, told through
  // `lost`.
  if (!s.restartApp(t[0].text == "crash", &lost)) return fail("the app could not start again: " + s.startError());
  // The app runs on, but the file fails here: progress was lost.
  if (!lost.empty()) return fail("restart: " + lost);
  return ok();
}

CommandResult helpCommand(Session& s, const Tokens&) {
  if (s.options().terminal)
    s.out() << "How to play: the game stands still between your commands. `show` prints the screen: the\n"
               "texts, the numbered buttons, the pictures and bars, the sounds since the last show.\n"
               "`press 3` (or `press Canvas/PlayButton`, the path show prints) taps a button and says\n"
               "what it did. Time passes only when you let it: `frames 30`, `seconds 2`, or an empty\n"
               "line (Enter), which lets half a second pass. Hold a control with `axis Vertical 1`\n"
               "(throttle), `axis Horizontal -1` (steer left) or `tilt 0.3`, and let go with 0.\n"
               "Fighting: `move 1 0` walks right, `input PUNCH` punches (keys: arrows/WASD walk, J punch,\n"
               "K kick, Space jump, L defend, U weapon in the window).\n"
               "Example:  show   press 1   (Enter)   show   axis Vertical 1   seconds 5   show\n"
               "The game's own diagnostic lines are hidden: `log on` shows them, `log off` hides them.\n"
               "Progress is saved as you play, in $XDG_DATA_HOME/twinmode/save.db (or --save PATH).\n"
               "This is the terminal front end (game --terminal, or game without a display); on a\n"
               "desktop, game or game window plays in a window with the mouse and keyboard.\n"
               "\nCommands:\n";
  for (const Command& c : commands()) {
    std::string head = std::string(c.name) + (c.usage.empty() ? "" : " ") + std::string(c.usage);
    // Pads short heads to 32 characters so that the descriptions line up. A longer head is kept
    // whole and pushes its description to the right.
    if (head.size() < 32) head.resize(32, ' ');
    s.out() << head << " " << c.does << "\n";
  }
  return ok();
}

// Further words on the line are ignored. The result is written out here because `ok()` takes no
// argument that could carry the third value.
CommandResult quitCommand(Session&, const Tokens&) { return {true, "", true}; }

}  // namespace app
