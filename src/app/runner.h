#pragma once
// The ways the app is driven: scenario files (`game run`), the interactive
// terminal front end (`game`) and the headless demo (`game demo`).

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/session.h"

namespace app {

// Runs one scenario (its text; `name` labels failures as NAME:LINE:). Stops
// at the first failure. True when every line held.
// `atEnd`, when given, sees the session after the last line ran (passed or
// not), before the app quits: the window takes its picture there.
bool runScenarioText(const std::string& text, const std::string& name, const SessionOptions& options, std::ostream& out,
                     const std::function<void(Session&)>& atEnd = {});

// Runs each file as if in a fresh process (in a child process when
// `isolate`; a lone file written to std::cout runs in this process, with the
// report a crashed child gets), then prints "N passed, N failed". Returns
// the exit code: 0 all
// passed, 1 any failed, 2 when a file cannot be read (nothing is run then)
// or the app could not start for a file (its store file is unusable).
int runFiles(const std::vector<std::string>& files, const SessionOptions& options, std::ostream& out,
             bool isolate = true);

// The terminal front end: opens `startScene`, then reads commands from `in`
// until `quit` or the end of input, writing `prompt` before each. A bad line
// gets a one-line error and the prompt again. Returns the exit code (2 when
// the app could not start).
int runInteractive(std::istream& in, std::ostream& out, const SessionOptions& options, const std::string& startScene,
                   const std::string& prompt = "> ");

// The demo: runs the script `file` (data/demo.scn), printing each step,
// what it showed and what was logged. Returns 0 when every step worked.
int runDemo(const std::string& file, std::ostream& out, const SessionOptions& options);

}  // namespace app
