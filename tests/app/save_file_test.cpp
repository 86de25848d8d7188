// The executable with a save file: one game per file, and a save that fails
// for space is reported and fails the run.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/app_test_support.h"

using app_test::runGame;
using app_test::TempDir;

namespace {

// Whether some process holds the save file's lock.
bool lockedByAnother(const std::string& path) {
  // Opened without O_CREAT, so the probe never makes the save file itself.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that isn't there yet counts as unlocked, which lets the waiting loop start before the
  // game has created it.
  if (fd < 0) return false;
  // A lock taken through this separate open conflicts with one held elsewhere, and LOCK_NB makes
  // the call fail at once instead of waiting. If the lock was free the probe now holds it, until
  // the close below gives it back.
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

TEST(SaveFileTest, ASecondGameOnTheSameSaveFileIsRefusedWhileTheFirstPlays) {
  TempDir dir;
  const std::string save = dir.path() + "/s.db";
  const std::string credit = dir.write("credit.scn", "store set TotalEarning 50\nframes 1\n");
  // The first game: the terminal front end, waiting for the player's commands.
  FILE* first =
      popen((std::string(GAME_EXE) + " --save " + save + " > " + dir.path() + "/first.out 2>&1").c_str(), "w");
  ASSERT_NE(first, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!lockedByAnother(save) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Probed again because the loop also ends when the 20 seconds run out.
  ASSERT_TRUE(lockedByAnother(save)) << "the first game never opened its save file";

  std::string out;
  EXPECT_EQ(runGame("run --save " + save + " " + credit, out), 2) << out;
  EXPECT_NE(out.find("the save file '" + save + "' is in use by another running game"), std::string::npos) << out;
  // With empty input a second terminal game could not sit waiting for commands if it did start.
  EXPECT_EQ(runGame("--save " + save + " < /dev/null", out), 2) << out;
  EXPECT_NE(out.find("is in use by another running game"), std::string::npos) << "the player is told: " << out;

  // pclose sends the buffered commands and waits for the exit, so the next run finds the lock
  // released. Reading 7 there shows that the first game's value was kept, not the refused run's
  // 50.
  std::fputs("store set TotalEarning 7\nquit\n", first);
  EXPECT_EQ(pclose(first), 0);
  EXPECT_EQ(runGame("run --save " + save + " " + dir.write("check.scn", "expect store.TotalEarning == 7\n"), out), 0)
      << out;
}

TEST(SaveFileTest, AFullDiskIsReportedAndASaveLostAtRestartFailsTheFileAtThatLine) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  TempDir dir;
  const std::string mnt = dir.path() + "/small";
  std::filesystem::create_directory(mnt);
  if (std::system(("mount -t tmpfs -o size=384k tmpfs '" + mnt + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here";
  // Eight values of 60,000 characters make 480,000 bytes, more than the 393,216 of a 384k tmpfs.
  // The loop writes 16 lines, then come the store set on 17, a frame on 18 and the restart on 19,
  // the line named in the expected failure.
  std::string script;
  for (int i = 0; i < 8; ++i)
    script += "store set Big" + std::to_string(i) + " \"" + std::string(60'000, 'x') + "\"\nframes 1\n";
  script += "store set X 5\nframes 1\nrestart\nprint store.X\n";
  const std::string file = dir.write("full.scn", script);
  std::string out;
  // The exit code is kept so that the unmount comes before the checks.
  const int code = runGame("run --save " + mnt + "/s.db " + file, out);
  (void)!std::system(("umount '" + mnt + "'").c_str());
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find("game: save store '" + mnt + "/s.db': commit failed"), std::string::npos)
      << "shown without --log: " << out.substr(0, 2000);
  EXPECT_NE(out.find(file + ":19: restart: the final save failed"), std::string::npos) << out.substr(0, 2000);
  EXPECT_NE(out.find("0 passed, 1 failed"), std::string::npos) << out.substr(0, 2000);
}

}  // namespace
