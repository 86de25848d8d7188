#pragma once
// Runs the real `game` executable (GAME_EXE, set by the test's build) for the
// tests that check what a player or a script sees from outside.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testing_support {

// Runs the executable (`exe`, by default the build's) with `args` (a shell
// command line) after `prefix` (e.g. "env VAR=x "), its output and errors
// into `out`; the exit code, or -1 when it did not exit.
inline int runGame(const std::string& args, std::string& out, const std::string& prefix = "",
                   const std::string& exe = GAME_EXE) {
  std::string cmd = prefix + exe + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  out.clear();
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
