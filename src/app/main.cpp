// The `game` executable: window and terminal front ends, scenario runner and
// demo.
//
// Built twice. `game` holds no window code and links none of SDL, OpenGL and
// the audio stack, so the headless commands (`run`, `demo`, `--terminal`)
// start without mapping some sixty shared libraries; when a window is wanted
// it hands its command line over to `game-window` beside it: the same
// program with the window front end (GAME_WINDOW_LINKED), which falls back to
// the terminal itself when no window can open.

#include <cstdlib>
#include <iostream>

#include "app/command_line.h"
#include "app/runner.h"
#include "engine/store/save_store.h"
#include "modules/modules.h"

#ifdef GAME_WINDOW_LINKED
#include "app/window/window_front_end.h"
#else
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#endif

namespace {

// X11 or Wayland: what SDL can open a window on.
bool displayPresent() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

bool wantsWindow(const app::CommandLine& cl) {
  return cl.mode == app::CommandLine::Mode::Window ||
         (cl.mode == app::CommandLine::Mode::Interactive && !cl.terminal && displayPresent());
}

#ifndef GAME_WINDOW_LINKED
// Replaces this process with the window build beside this executable, with
// the same arguments (so the same pid, signals and exit code). Its place is
// the kernel's record of this executable, never anything the caller set.
// Returns only when that fails, having said why.
void handOverToWindow(char** argv) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::string path;
  if (!ec) {
    path = (self.parent_path() / "game-window").string();
    std::cout.flush();
    char* const own = argv[0];
    argv[0] = path.data();
    execv(path.c_str(), argv);
    const int err = errno;
    argv[0] = own;  // `path` does not outlive this call
    errno = err;
  }
  std::cerr << "game: cannot start the window front end" << (path.empty() ? "" : " " + path) << ": "
            << (ec ? ec.message() : std::strerror(errno)) << "\n";
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::CommandLine cl = app::parseCommandLine(args);
  if (!cl.error.empty()) {
    std::cerr << "game: " << cl.error << "\n" << app::usage();
    return 2;
  }
  if (cl.mode == app::CommandLine::Mode::Help) {
    std::cout << app::usage();
    return 0;
  }
#ifndef GAME_WINDOW_LINKED
  if (wantsWindow(cl)) {
    handOverToWindow(argv);
    if (cl.mode == app::CommandLine::Mode::Window) return 2;
    std::cout << "game: playing in the terminal instead\n";
    cl.terminal = true;
  }
#endif
  game::registerModules();
  switch (cl.mode) {
    case app::CommandLine::Mode::Run:
      return app::runFiles(cl.files, cl.session, std::cout);
    case app::CommandLine::Mode::Demo:
      return app::runDemo(std::string(GAME_DATA_DIR) + "/demo.scn", std::cout, cl.session);
    default: {
      bool scripted = !cl.script.empty() || cl.extraFrames >= 0;
      // Playing keeps progress in the user's store unless told otherwise.
      if (!scripted && !cl.saveGiven && !cl.memoryStore) cl.session.savePath = eng::defaultStorePath();
#ifdef GAME_WINDOW_LINKED
      if (wantsWindow(cl)) {
        app::window::WindowRun run;
        run.session = cl.session;
        run.startScene = cl.startScene;
        run.script = cl.script;
        run.screenshot = cl.screenshot;
        run.extraFrames = cl.extraFrames;
        run.window.width = cl.windowWidth;
        run.window.height = cl.windowHeight;
        bool noWindow = false;
        int code = app::window::runWindow(run, std::cout, noWindow);
        if (!noWindow || cl.mode == app::CommandLine::Mode::Window) return code;
        std::cout << "game: playing in the terminal instead\n";
      }
#endif
      return app::runInteractive(std::cin, std::cout, cl.session, cl.startScene);
    }
  }
}
