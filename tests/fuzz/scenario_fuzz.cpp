// Scenario files as `game run` reads them: the input goes to
// app::runScenarioText (the runner of one file: its lines tokenized, every
// command's words read and the commands run on a fresh app, the app quit at
// the end), on an in-memory store with the shipped scenes.
//
// Only the input's length bounds its work, so a line that would run many
// frames (`frames 100000`, `seconds 60`, `until ... within 60`, or a tiny
// `dt` that makes seconds into many frames) ends the input before it: a long
// run is what was asked for, not a hang. Scene loads and restarts are
// bounded the same way.
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/runner.h"
#include "app/script_syntax.h"
#include "fuzz_support.h"
#include "modules/modules.h"

namespace {

constexpr double kMaxFrames = 600;
constexpr int kMaxAppWork = 4;  // loads, restarts and crashes

double number(const app::Token& t) { return std::strtod(t.text.c_str(), nullptr); }

// The input up to the first line that would pass the budget.
std::string withinBudget(const std::string& text) {
  double frames = 0, dt = 1.0 / 60;
  int appWork = 0;
  std::istringstream in(text);
  std::string line, kept;
  while (std::getline(in, line)) {
    const app::TokenizeResult r = app::tokenize(line);
    if (r.error.empty() && !r.tokens.empty()) {
      const std::vector<app::Token>& t = r.tokens;
      const std::string& cmd = t[0].text;
      double n = 0;
      if (cmd == "frames" && t.size() > 1) n = number(t[1]);
      if (cmd == "seconds" && t.size() > 1) n = number(t[1]) / dt;
      if (cmd == "until" && t.size() > 2 && t[t.size() - 2].text == "within") n = number(t.back()) / dt;
      if (cmd == "dt" && t.size() > 1) {
        const double d = number(t[1]);
        if (d > 0 && d < 1.0 / 1000) break;
        if (d > 0 && d <= 10) dt = d;
      }
      if (cmd == "load" || cmd == "restart" || cmd == "crash") ++appWork;
      if (!(n >= 0)) n = 0;
      frames += n;
      if (frames > kMaxFrames || appWork > kMaxAppWork) break;
    }
    kept += line;
    kept += '\n';
  }
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  game::registerModules();
  return 0;
}

// The runner prints strings in the script's own quoting (`print`, failure
// messages); what it prints must read back as the same string.
void checkQuoting(const std::string& line) {
  const app::TokenizeResult r = app::tokenize(line);
  for (const app::Token& t : r.tokens) {
    if (!t.quoted) continue;
    const app::TokenizeResult back = app::tokenize(app::quoted(t.str));
    fuzz::check(back.error.empty() && back.tokens.size() == 1 && back.tokens[0].quoted && back.tokens[0].str == t.str,
                "quoted() of a string reads back as that string: " + app::quoted(t.str));
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::istringstream lines(input);
  for (std::string line; std::getline(lines, line);) checkQuoting(line);
  const std::string text = withinBudget(input);
  app::SessionOptions options;  // in memory, the build's scenes, URLs only recorded
  std::ostringstream out;
  app::runScenarioText(text, "fuzz.scn", options, out);
  return 0;
}
