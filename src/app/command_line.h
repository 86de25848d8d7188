#pragma once
// The `game` command line.
//
//   game [OPTIONS]             the window when a display is there, else the
//                              terminal front end (--terminal forces it)
//   game window [OPTIONS]      the window front end
//   game run [OPTIONS] FILE... scenario files
//   game demo [OPTIONS]        the headless play-through
// Options: --save PATH, --memory, --scene NAME, --scenes DIR, --seed N,
// --dt S, --log, --help, --terminal; for the window --script FILE,
// --screenshot OUT.png, --frames N, --size WxH. `--opt=value` works too.

#include <string>
#include <vector>

#include "app/session.h"

namespace app {

struct CommandLine {
  enum class Mode { Interactive, Window, Run, Demo, Help };
  Mode mode = Mode::Interactive;
  bool terminal = false;  // --terminal: never open a window
  // The window's scripted run: a scenario file run in the window, N more
  // frames after it (-1: not given), and the PNG of the last frame.
  std::string script;
  std::string screenshot;
  int extraFrames = -1;
  int windowWidth = 1280, windowHeight = 720;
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
