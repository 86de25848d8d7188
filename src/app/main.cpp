// The `game` executable: scenario runner, terminal front end and demo.

#include <iostream>

#include "app/command_line.h"
#include "app/runner.h"
#include "engine/store/save_store.h"
#include "modules/modules.h"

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
      // Playing keeps progress in the user's store unless told otherwise.
      if (!cl.saveGiven && !cl.memoryStore) cl.session.savePath = eng::defaultStorePath();
      return app::runInteractive(std::cin, std::cout, cl.session, cl.startScene);
    }
  }
}
