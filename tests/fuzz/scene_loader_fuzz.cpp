// Scene and resource files as the game reads them. Each input is written
//  - as a scene file and loaded with Engine::loadSceneNow, where the game's
//    scene loads end (the build's classes registered and its services
//    installed, as in `game run`; the load runs the created/enabled hooks);
//  - as an object template under the resource root, loaded by name and
//    spawned into the world;
//  - as the resource manifest (assets.json) that clips, textures, meshes and
//    materials come from.
// The shipped resources sit beside the input, so a scene can use them. Then
// a few frames run: components read much of their data when they start and
// in their first ticks.
#include <filesystem>
#include <sstream>

#include "app/session.h"
#include "engine/engine.h"
#include "engine/resources/resources.h"
#include "fuzz_support.h"
#include "modules/modules.h"

namespace fs = std::filesystem;

namespace {

struct Folders {
  fs::path scenes, resources, manifest;
};

const Folders& folders() {
  static const Folders f = [] {
    Folders f{fuzz::folder() / "scenes", fuzz::folder() / "resources", fuzz::folder() / "manifest"};
    for (const fs::path& d : {f.scenes, f.resources, f.manifest}) fs::create_directories(d);
    const fs::path data(GAME_DATA_DIR);
    fs::copy_file(data / "scenes" / "build.json", f.scenes / "build.json");
    for (const auto& e : fs::directory_iterator(data / "resources"))
      fs::create_symlink(e.path(), f.resources / e.path().filename());
    return f;
  }();
  return f;
}

constexpr const char* kInput = "FuzzInput";
constexpr int kFrames = 3;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  game::registerModules();
  folders();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Folders& f = folders();
  const std::string file = std::string(kInput) + ".json";
  fuzz::writeFile(f.scenes / file, data, size);
  fuzz::writeFile(f.resources / file, data, size);
  fuzz::writeFile(f.manifest / "assets.json", data, size);

  app::SessionOptions options;
  options.sceneFolder = f.scenes.string();
  std::ostringstream out;
  app::Session s(options, out);
  fuzz::check(s.started(), "an app on an in-memory store starts");
  eng::Engine& e = s.engine();
  eng::resources().setRoot(f.resources.string());

  const size_t before = e.roots().size();
  eng::SceneLoadResult r = e.loadSceneNow(kInput);
  fuzz::check(r.ok || !r.error.empty(), "a refused scene says why");
  fuzz::check(r.ok || e.roots().size() == before, "a refused scene leaves the world as it was");

  if (auto t = eng::resources().getTemplate(kInput)) e.spawn(*t);
  e.runFrames(kFrames);

  eng::resources().setRoot(f.manifest.string());
  for (const char* kind : {"clip", "texture", "mesh", "material"}) eng::resources().exists(kind, "Fuzz");
  return 0;
}
