/*
 * Turns the argument list into a CommandLine in one pass from left to right, then checks the
 * combinations that need the whole line. Words starting with -- are options, the first plain word
 * may choose the mode, and in run mode the other plain words are scenario files. A bad word ends
 * the pass at once with error set, leaving the rest unread. Callers must therefore look at error
 * before they use the other fields.
 */
#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace app {

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  bool modeSeen = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // A copy, because an option written with = is cut down to its name below.
    std::string a = args[i];
    std::string value;
    bool hasValue = false;
    if (a.rfind("--", 0) == 0) {
      // Only the first = splits, so --save=a=b gives the value a=b. Plain words are not split, and
      // a file name may contain =.
      if (size_t eq = a.find('='); eq != std::string::npos) {
        value = a.substr(eq + 1);
        a = a.substr(0, eq);
        hasValue = true;
      }
      // Fetches the option's value: the part after = if there was one, else the next word,
      // whatever it looks like. Advancing i keeps the loop from reading that word again. An empty
      // value after = counts as given, which is why the path and name options test for empty
      // themselves.
      auto need = [&]() {
        if (hasValue) return true;
        if (i + 1 >= args.size()) {
          cl.error = a + " needs a value";
          return false;
        }
        value = args[++i];
        return true;
      };
      if (a == "--help") {
        cl.mode = CommandLine::Mode::Help;
      } else if (a == "--terminal") {
        cl.terminal = true;
      } else if (a == "--script") {
        if (!need()) return cl;
        if (value.empty()) return cl.error = "--script needs a scenario file", cl;
        cl.script = value;
      } else if (a == "--screenshot") {
        if (!need()) return cl;
        if (value.empty()) return cl.error = "--screenshot needs a PNG file path", cl;
        cl.screenshot = value;
      } else if (a == "--frames") {
        if (!need()) return cl;
        int n = 0;
        // from_chars stops at the first character it cannot use, so the end pointer must be
        // checked as well: 12x parses as 12 but stops short of the end. Overflow and an empty
        // value show in ec.
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (ec != std::errc() || p != value.data() + value.size() || n < 0 || n > 1000000)
          return cl.error = "--frames needs a whole number from 0 to 1000000, found " + value, cl;
        cl.extraFrames = n;
      } else if (a == "--size") {
        if (!need()) return cl;
        int w = 0, h = 0;
        const char* b = value.data();
        const char* e = b + value.size();
        auto r1 = std::from_chars(b, e, w);
        // For 1280x720 the first parse stops at the x and the second must reach the end. For 1280
        // alone the pointer is already at the end, and testing that first keeps it from being
        // dereferenced.
        bool good = r1.ec == std::errc() && r1.ptr < e && (*r1.ptr == 'x' || *r1.ptr == 'X');
        if (good) {
          auto r2 = std::from_chars(r1.ptr + 1, e, h);
          good = r2.ec == std::errc() && r2.ptr == e;
        }
        if (!good || w < 64 || h < 64 || w > 8192 || h > 8192)
          return cl.error = "--size needs WIDTHxHEIGHT, each from 64 to 8192, found " + value, cl;
        cl.windowWidth = w;
        cl.windowHeight = h;
      } else if (a == "--log") {
        cl.session.echoLog = true;
      } else if (a == "--memory") {
        cl.memoryStore = true;
      } else if (a == "--save") {
        if (!need()) return cl;
        if (value.empty()) return cl.error = "--save needs a file path", cl;
        cl.session.savePath = value;
        cl.saveGiven = true;
      } else if (a == "--scene") {
        if (!need()) return cl;
        if (value.empty()) return cl.error = "--scene needs a scene name", cl;
        cl.startScene = value;
      } else if (a == "--scenes") {
        if (!need()) return cl;
        if (value.empty()) return cl.error = "--scenes needs a folder", cl;
        cl.session.sceneFolder = value;
      } else if (a == "--seed") {
        if (!need()) return cl;
        uint32_t s = 0;
        // Parsing into an unsigned type refuses a minus sign, so -1 is an error and does not wrap
        // round.
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), s);
        if (ec != std::errc() || p != value.data() + value.size())
          return cl.error = "--seed needs a whole number from 0 to 4294967295, found " + value, cl;
        cl.session.seed = s;
      } else if (a == "--dt") {
        if (!need()) return cl;
        char* end = nullptr;
        double d = std::strtod(value.c_str(), &end);
        // strtod accepts inf and nan, and nan would pass both range comparisons, so isfinite is
        // needed. An empty value leaves end on the terminator and needs its own test.
        if (value.empty() || *end != '\0' || !std::isfinite(d) || d <= 0 || d > 10)
          return cl.error = "--dt needs seconds above 0 and at most 10, found " + value, cl;
        cl.session.frameDuration = d;
      } else {
        return cl.error = "unknown option " + a, cl;
      }
      continue;
    }
    // A mode word counts once; after it the same words are ordinary, so game run demo runs a
    // scenario file named demo.
    if (!modeSeen && cl.files.empty() && (a == "run" || a == "demo" || a == "window")) {
      modeSeen = true;
      // Help given before the mode word is kept, so --help run still ends in Help.
      if (cl.mode != CommandLine::Mode::Help)
        cl.mode = a == "run"    ? CommandLine::Mode::Run
                  : a == "demo" ? CommandLine::Mode::Demo
                                : CommandLine::Mode::Window;
      continue;
    }
    if (cl.mode == CommandLine::Mode::Run) {
      cl.files.push_back(a);
      continue;
    }
    return cl.error = "unexpected argument " + a + " (game run FILE... runs scenario files)", cl;
  }
  if (cl.mode == CommandLine::Mode::Run && cl.files.empty()) cl.error = "game run needs at least one scenario file";
  // The closing checks overwrite error, so the last one that fails gives the message.
  if (cl.saveGiven && cl.memoryStore) cl.error = "--save and --memory exclude each other";
  // Help skips the window checks below, but an error set above stays.
  if (cl.mode == CommandLine::Mode::Help) return cl;
  // extraFrames starts at -1, so --frames 0 still counts as given.
  bool windowOnly = !cl.script.empty() || !cl.screenshot.empty() || cl.extraFrames >= 0;
  if (windowOnly && cl.mode != CommandLine::Mode::Window)
    cl.error = "--script, --screenshot and --frames belong to game window";
  else if (cl.terminal && cl.mode == CommandLine::Mode::Window)
    cl.error = "--terminal and game window exclude each other";
  else if (!cl.screenshot.empty() && cl.script.empty() && cl.extraFrames < 0)
    cl.error = "--screenshot needs --script FILE or --frames N (what to run before the picture)";
  return cl;
}

// The defaults quoted here are plain text: a change to the start scene or window size in
// CommandLine must be repeated by hand.
std::string usage() {
  return "usage:\n"
         "  game [OPTIONS]              play: in a window when a display is there, else in the\n"
         "                              terminal (type help for the commands)\n"
         "  game --terminal [OPTIONS]   play in the terminal even with a display\n"
         "  game window [OPTIONS]       play in a window (mouse, keyboard, F1 object browser)\n"
         "  game window --script FILE [--frames N] [--screenshot OUT.png]\n"
         "                              run a scenario file in the window, then N more frames,\n"
         "                              and write a PNG of the last frame\n"
         "  game run [OPTIONS] FILE...  run scenario files\n"
         "  game demo [OPTIONS]         headless play-through of the scenes\n"
         "options:\n"
         "  --save PATH    the SQLite store file (default: the user's data folder when playing,\n"
         "                 a fresh in-memory store for each scenario file)\n"
         "  --memory       play on an in-memory store (nothing is saved)\n"
         "  --scene NAME   the start scene (default Start)\n"
         "  --scenes DIR   the folder of scene files and build.json\n"
         "  --seed N       seed of the random source (default 1)\n"
         "  --dt S         frame duration in seconds (default 1/60)\n"
         "  --log          print the diagnostic log as it is written\n"
         "  --size WxH     the window's size in pixels (default 1280x720)\n";
}

}  // namespace app
