// Durability under SIGKILL: a child process plays a deterministic session of
// frames against a store file, committing each frame and reporting the frame
// number on a pipe after each commit; the parent kills it at random moments
// and, after each kill, checks that the file opens, passes integrity_check,
// holds at least every reported frame (and at most one more), and that every
// value equals a replay of frames 1..frame on a memory store — a torn frame
// would show as a mismatch.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/store/save_store.h"
#include "store_test_util.h"

namespace {

using store_test::RawDb;
using store_test::ScratchDir;

// Frame n of the session: read-modify-write ops whose results depend only on
// n and on the frames before it.
void playFrame(eng::SaveStore& s, int32_t n) {
  s.addInt("TotalEarning", 10 + (n * 7919) % 97);  // earn
  if (n % 3 == 0) {                                 // buy
    const int32_t price = 20 + n % 17;
    const std::string vehicle = "Vehicle" + std::to_string((n / 3) % 7);
    if (s.getInt("TotalEarning") >= price) {
      s.addInt("TotalEarning", -price);
      s.setInt(vehicle, n);
      s.addInt("VehiclesBought", 1);
      s.setString("LastPurchase", vehicle + " at frame " + std::to_string(n) + " for '" +
                                      std::to_string(price) + "'");
    }
  }
  if (n % 5 == 0) s.setString("Title", std::string(static_cast<size_t>(n % 40), 'a' + n % 26));
  s.setInt("Combo" + std::to_string(n % 4), n * 3);
  s.setInt("frame", n);
}

// The child: continues the session stored in the file until killed.
[[noreturn]] void runSession(const std::string& path, int reportFd) {
  auto r = eng::openSqliteStore(path);
  if (!r.store) ::_exit(3);
  eng::SaveStore& s = *r.store;
  int32_t n = s.getInt("frame");
  for (int i = 0; i < 1'000'000; ++i) {
    playFrame(s, ++n);
    s.commitFrame();
    if (s.stats().pendingKeys != 0) ::_exit(4);  // the commit failed
    if (::write(reportFd, &n, sizeof n) != sizeof n) ::_exit(5);
  }
  ::_exit(0);
}

void expectSameContents(eng::SaveStore& actual, eng::SaveStore& expected) {
  const auto keys = expected.keys();
  ASSERT_EQ(actual.keys(), keys);
  for (const std::string& k : keys) {
    EXPECT_EQ(actual.getInt(k), expected.getInt(k)) << k;
    EXPECT_EQ(actual.getString(k), expected.getString(k)) << k;
  }
}

TEST(StoreDurability, SurvivesSigkillAtRandomMoments) {
  constexpr int kRounds = 60;
  ScratchDir dir;
  const std::string path = dir.file("save.db");
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> sleepUs(0, 20'000);

  auto replay = eng::makeMemoryStore();
  int32_t replayed = 0;
  int32_t known = 0;  // last frame known to be committed
  int killedBetweenCommitAndReport = 0;

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    // No store or connection is open in this process across the fork.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(report[0]);
      runSession(path, report[1]);
    }
    ::close(report[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(sleepUs(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << "child failed with exit code " << WEXITSTATUS(status);

    int32_t reported = known, n = 0;
    while (::read(report[0], &n, sizeof n) == sizeof n) reported = n;
    ::close(report[0]);

    {
      RawDb raw(path, SQLITE_OPEN_READONLY);
      ASSERT_EQ(raw.text("PRAGMA integrity_check"), "ok");
    }
    auto r = eng::openSqliteStore(path);
    ASSERT_TRUE(r.store) << r.error;
    const int32_t frame = r.store->getInt("frame");
    ASSERT_GE(frame, reported) << "a reported commit was lost";
    ASSERT_GE(frame, known);
    ASSERT_LE(frame, std::max(reported, known) + 1) << "frames appeared that were never played";
    if (frame == reported + 1) ++killedBetweenCommitAndReport;

    while (replayed < frame) playFrame(*replay, ++replayed);
    replay->commitFrame();
    expectSameContents(*r.store, *replay);
    if (HasFatalFailure()) return;
    known = frame;
  }
  std::printf("[ durability ] %d rounds, %d frames committed, %d kills between commit and report\n", kRounds,
              known, killedBetweenCommitAndReport);
  EXPECT_GT(known, kRounds) << "the child committed too few frames for the test to mean much";
}

}  // namespace
