// The `game` executable: window and terminal front ends, scenario runner and
// demo.

#include <cstdlib>
#include <iostream>

#include "app/command_line.h"
#include "app/runner.h"
#include "app/window/window_front_end.h"
#include "engine/store/save_store.h"
#include "modules/modules.h"

namespace {

// X11 or Wayland: what SDL can open a window on.
bool displayPresent() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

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
      bool wantWindow = cl.mode == app::CommandLine::Mode::Window || (!cl.terminal && displayPresent());
      if (wantWindow) {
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
      return app::runInteractive(std::cin, std::cout, cl.session, cl.startScene);
    }
  }
}
