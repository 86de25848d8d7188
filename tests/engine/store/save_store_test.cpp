// The free functions of save_store.h: saturatingAdd and defaultStorePath.

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/store/save_store.h"
#include "store_test_util.h"

namespace {

using store_test::kMax;
using store_test::kMin;

// Tries both sides of each limit: kMax - 1 plus 1 just reaches kMax, kMax plus 1 is held there,
// and kMax plus kMin is an ordinary -1.
TEST(StoreSaturatingAdd, SaturatesInsteadOfWrapping) {
  struct Case {
    int32_t a, b, expected;
  };
  const Case cases[] = {
      {1, 2, 3},       {-1, -2, -3},    {kMax, 0, kMax},   {kMax, 1, kMax},  {kMax, kMax, kMax},
      {kMax - 1, 1, kMax}, {kMin, 0, kMin}, {kMin, -1, kMin}, {kMin, kMin, kMin}, {kMin + 1, -1, kMin},
      {kMax, kMin, -1}, {kMin, kMax, -1}, {kMax, -1, kMax - 1}, {kMin, 1, kMin + 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eng::saturatingAdd(c.a, c.b), c.expected) << c.a << " + " << c.b;
  }
}

// Sets/unsets environment variables for one test and restores them after.
class EnvGuard {
 public:
  explicit EnvGuard(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      const char* v = std::getenv(n);
      // The value is copied before the variable is unset, as the pointer from getenv may not
      // outlive that. No value means the variable was unset, which differs from set but empty.
      saved_.push_back({n, v ? std::optional<std::string>(v) : std::nullopt});
      ::unsetenv(n);
    }
  }
  ~EnvGuard() {
    for (const auto& [n, v] : saved_) {
      // A variable that was unset before is unset again, not left empty.
      if (v) ::setenv(n.c_str(), v->c_str(), 1); else ::unsetenv(n.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Starts with all three variables unset, adds stronger ones step by step, then makes them unusable
// again. GAME_SAVE_PATH names the file itself; the other two name a folder to which the game's own
// path is added.
TEST(StoreDefaultPath, FollowsGameSavePathThenXdgThenHome) {
  EnvGuard guard{"GAME_SAVE_PATH", "XDG_DATA_HOME", "HOME"};
  ::setenv("HOME", "/home/pat", 1);
  EXPECT_EQ(eng::defaultStorePath(), "/home/pat/.local/share/twinmode/save.db");
  ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(eng::defaultStorePath(), "/data/xdg/twinmode/save.db");
  ::setenv("GAME_SAVE_PATH", "/saves/slot1.db", 1);
  EXPECT_EQ(eng::defaultStorePath(), "/saves/slot1.db");
  ::setenv("GAME_SAVE_PATH", "", 1);  // empty counts as unset
  EXPECT_EQ(eng::defaultStorePath(), "/data/xdg/twinmode/save.db");
  ::setenv("XDG_DATA_HOME", "relative/dir", 1);  // XDG base directory rules say to ignore it
  EXPECT_EQ(eng::defaultStorePath(), "/home/pat/.local/share/twinmode/save.db");
}

}  // namespace
