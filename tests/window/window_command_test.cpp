// `game window --script FILE --screenshot OUT.png`: the executable runs the
// scenario in a window and leaves a PNG of the last frame, also when the
// scenario fails (exit 1), so a failing screen can be looked at.

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/run_game.h"

namespace {

using testing_support::runGame;

struct Png {
  int w = 0, h = 0;
  bool ok = false;
  unsigned char centre[3] = {};
  // The brightest pixel of the middle third of the centre column (r + g + b).
  int brightestMiddle = 0;
};

Png readPng(const std::string& path) {
  Png p;
  int n = 0;
  unsigned char* data = stbi_load(path.c_str(), &p.w, &p.h, &n, 3);
  if (!data) return p;
  p.ok = true;
  const unsigned char* c = data + (static_cast<size_t>(p.h / 2) * static_cast<size_t>(p.w) + p.w / 2) * 3;
  std::copy(c, c + 3, p.centre);
  for (int y = p.h / 3; y < 2 * p.h / 3; ++y) {
    const unsigned char* m = data + (static_cast<size_t>(y) * static_cast<size_t>(p.w) + p.w / 2) * 3;
    p.brightestMiddle = std::max(p.brightestMiddle, m[0] + m[1] + m[2]);
  }
  stbi_image_free(data);
  return p;
}

TEST(WindowCommandTest, ScriptAndScreenshot) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("window_cmd_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto write = [&](const char* name, const char* text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  };
  std::string pass = write("pass.scn", "load Start\nexpect scene.name == \"Start\"\n");
  std::string fail = write("fail.scn", "load Start\nexpect scene.name == \"Else\"\n");
  std::string shot = (dir / "shot.png").string();
  std::string out;

  EXPECT_EQ(runGame("window --memory --size 640x360 --script " + pass + " --frames 3 --screenshot " + shot, out), 0)
      << out;
  Png p = readPng(shot);
  ASSERT_TRUE(p.ok) << out;
  EXPECT_EQ(p.w, 640);
  EXPECT_EQ(p.h, 360);
  // The middle of the Start screen is its column of white buttons (with an
  // even number of them the very centre may fall between two).
  EXPECT_GT(p.brightestMiddle, 600);

  std::filesystem::remove(shot);
  EXPECT_EQ(runGame("window --memory --script " + fail + " --screenshot " + shot, out), 1) << out;
  EXPECT_NE(out.find("fail.scn:2: expected scene.name == \"Else\""), std::string::npos) << out;
  EXPECT_TRUE(readPng(shot).ok);

  EXPECT_EQ(runGame("window --memory --script " + (dir / "none.scn").string(), out), 2) << out;
  EXPECT_NE(out.find("cannot read"), std::string::npos) << out;
  std::filesystem::remove_all(dir);
}

// The interactive loop: it plays until the window is asked to close (a
// terminating signal reaches it as a quit request) and ends cleanly.
TEST(WindowCommandTest, PlaysUntilAskedToQuit) {
  std::string db =
      (std::filesystem::temp_directory_path() / ("window_play_" + std::to_string(getpid()) + ".db")).string();
  std::string out;
  int code = runGame("window --save " + db + " & pid=$!; sleep 2; kill -TERM $pid; wait $pid", out);
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  // The store file was made and closed: it opens again as ours.
  code = runGame("run --save " + db + " /dev/null", out);
  EXPECT_EQ(code, 0) << out;
  std::filesystem::remove(db);
  std::filesystem::remove(db + "-wal");
  std::filesystem::remove(db + "-shm");
}

}  // namespace
