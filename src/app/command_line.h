#pragma once
// The `game` command line.
//
//   game [OPTIONS]             the interactive terminal front end
//   game run [OPTIONS] FILE... scenario files
//   game demo [OPTIONS]        the headless play-through
// Options: --save PATH, --memory, --scene NAME, --scenes DIR, --seed N,
// --dt S, --log, --help. `--opt=value` works too.

#include <string>
#include <vector>

#include "app/session.h"

namespace app {

struct CommandLine {
  enum class Mode { Interactive, Run, Demo, Help };
  Mode mode = Mode::Interactive;
  std::vector<std::string> files;
  SessionOptions session;
  bool saveGiven = false;    // --save PATH
  bool memoryStore = false;  // --memory
  std::string startScene = "Start";
  std::string error;  // non-empty: the line is bad (exit 2)
};

CommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usage();

}  // namespace app
