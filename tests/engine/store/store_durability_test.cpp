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
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/store/save_store.h"
#include "power_loss_vfs.h"
#include "store_test_util.h"

namespace {

using store_test::RawDb;
using store_test::ScratchDir;

// Frame n of the session: read-modify-write ops whose results depend only on
// n and on the frames before it.
void playFrame(eng::SaveStore& s, int32_t n) {
  s.addInt("TotalEarning", 10 + (n * 7919) % 97);  // earn
  if (n % 3 == 0) {                                // buy
    const int32_t price = 20 + n % 17;
    const std::string vehicle = "Vehicle" + std::to_string((n / 3) % 7);
    if (s.getInt("TotalEarning") >= price) {
      s.addInt("TotalEarning", -price);
      s.setInt(vehicle, n);
      s.addInt("VehiclesBought", 1);
      s.setString("LastPurchase", vehicle + " at frame " + std::to_string(n) + " for '" + std::to_string(price) + "'");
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
    // Every other kill lands during play rather than during the open, so that
    // enough frames are committed on a slow machine too.
    int32_t first = 0;
    if (round % 2 == 1 && ::read(report[0], &first, sizeof first) != sizeof first) first = 0;
    std::this_thread::sleep_for(std::chrono::microseconds(sleepUs(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << "child failed with exit code " << WEXITSTATUS(status);

    int32_t reported = std::max(known, first), n = 0;
    while (::read(report[0], &n, sizeof n) == sizeof n) reported = n;
    ::close(report[0]);

    // A kill before the first store was complete leaves no file at all.
    if (known > 0 || std::filesystem::exists(path)) {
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
  std::printf("[ durability ] %d rounds, %d frames committed, %d kills between commit and report\n", kRounds, known,
              killedBetweenCommitAndReport);
  EXPECT_GT(known, kRounds) << "the child committed too few frames for the test to mean much";
}

// A kill at any moment of the very first start leaves either no save file or
// a complete one: every later start opens it.
TEST(StoreDurability, KillsDuringCreationNeverLockThePlayerOut) {
  ScratchDir dir;
  auto createOnce = [&](const std::string& path) {
    auto r = eng::openSqliteStore(path);
    if (!r.store) ::_exit(3);
    r.store->setInt("coins", 5);
    r.store->save();
    ::_exit(0);
  };
  // How long a first start takes here, to spread the kills over it.
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t probe = ::fork();
  ASSERT_GE(probe, 0);
  if (probe == 0) createOnce(dir.file("probe.db"));
  int status = 0;
  ASSERT_EQ(::waitpid(probe, &status, 0), probe);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto full = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);

  // Up to 300 kills within 25 s, but never fewer than 20 whatever the time
  // they take: a loaded machine's slow disk makes the test longer, not moot.
  constexpr int kTrials = 300;
  constexpr int kMinTrials = 20;
  std::mt19937 rng(515);
  std::uniform_int_distribution<long> at(0, full.count() * 3 / 2 + 200);
  int noFile = 0, complete = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(25);
  int trials = 0;
  for (; trials < kTrials && (trials < kMinTrials || std::chrono::steady_clock::now() < deadline); ++trials) {
    SCOPED_TRACE(testing::Message() << "trial " << trials);
    const std::string path = dir.file("new" + std::to_string(trials) + ".db");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) createOnce(path);
    std::this_thread::sleep_for(std::chrono::microseconds(at(rng)));
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << WEXITSTATUS(status);
    (std::filesystem::exists(path) ? complete : noFile)++;
    auto r = eng::openSqliteStore(path);
    ASSERT_TRUE(r.store) << r.error;
    const int32_t coins = r.store->getInt("coins");
    EXPECT_TRUE(coins == 0 || coins == 5) << coins;
    r.store.reset();
    RawDb raw(path, SQLITE_OPEN_READONLY);
    ASSERT_EQ(raw.text("PRAGMA integrity_check"), "ok");
  }
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos) << "left behind: " << e.path();
  std::printf("[ creation kills ] %d tried, %d survived (%d before the file existed, %d after), 0 lost\n", trials,
              trials, noFile, complete);
}

// What an older build left when killed while making a file: a database with a
// hot rollback journal, which only a read-write connection can roll back.
TEST(StoreDurability, AHotJournalLeftByAKillIsRolledBackAtOpen) {
  ScratchDir dir;
  const std::string path = dir.file("save.db");
  {
    RawDb raw(path);
    ASSERT_EQ(raw.exec("PRAGMA journal_mode=DELETE; CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER "
                       "NOT NULL, ival INTEGER, sval TEXT) WITHOUT ROWID; INSERT INTO kv VALUES ('coins', 1, 5, NULL)"),
              SQLITE_OK);
  }
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // Enough changes to spill into the file while the journal holds the old pages.
    sqlite3_exec(db, "PRAGMA cache_size=1; BEGIN; UPDATE kv SET ival = 99", nullptr, nullptr, nullptr);
    for (int i = 0; i < 200; ++i) {
      const std::string sql =
          "INSERT INTO kv VALUES ('k" + std::to_string(i) + "', 2, NULL, '" + std::string(200, 'x') + "')";
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    (void)!::write(ready[1], "r", 1);
    ::pause();
  }
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_GT(std::filesystem::file_size(path + "-journal"), 0u) << "no hot journal was left";
  auto r = eng::openSqliteStore(path);
  ASSERT_TRUE(r.store) << r.error;
  EXPECT_EQ(r.store->getInt("coins"), 5) << "rolled back to before the killed transaction";
  EXPECT_FALSE(r.store->hasKey("k0"));
}

// Power loss, simulated: every write not yet synced is dropped at a random
// point of play, then the file is opened again. Nothing a commit acknowledged
// may be lost, and nothing may be torn.
TEST(StoreDurability, PowerLossLosesNoAcknowledgedFrame) {
  power_loss::install("power_loss");
  ScratchDir dir;
  const std::string path = dir.file("save.db");
  eng::openSqliteStore(path).store->save();  // made before the plug can go
  std::mt19937 rng(4242);
  std::uniform_int_distribution<int> writes(1, 40);
  auto replay = eng::makeMemoryStore();
  int32_t replayed = 0, acknowledged = 0;
  int trials = 0, lostCommits = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  store_test::ErrorCapture quiet;  // the failing commits report, as they should
  for (; trials < 200 && std::chrono::steady_clock::now() < deadline; ++trials) {
    SCOPED_TRACE(testing::Message() << "trial " << trials);
    {
      eng::SqliteStoreOptions o;
      o.vfs = "power_loss";
      auto r = eng::openSqliteStore(path, o);
      ASSERT_TRUE(r.store) << r.error;
      eng::SaveStore& s = *r.store;
      int32_t n = s.getInt("frame");
      ASSERT_GE(n, acknowledged);
      power_loss::powerLossAfterWrites(static_cast<uint64_t>(writes(rng)));
      for (int i = 0; i < 1000 && !power_loss::powerIsOff(); ++i) {
        playFrame(s, ++n);
        s.commitFrame();
        if (s.stats().pendingKeys == 0) acknowledged = n;
      }
      if (!power_loss::powerIsOff()) power_loss::powerLoss();
    }  // the connection goes while the power is off: nothing more reaches the disk
    power_loss::restore();
    {
      RawDb raw(path, SQLITE_OPEN_READONLY);
      ASSERT_EQ(raw.text("PRAGMA integrity_check"), "ok");
    }
    auto r = eng::openSqliteStore(path);
    ASSERT_TRUE(r.store) << r.error;
    const int32_t frame = r.store->getInt("frame");
    ASSERT_GE(frame, acknowledged) << "an acknowledged frame was lost";
    ASSERT_LE(frame, acknowledged + 1);
    if (frame > acknowledged) ++lostCommits;  // durable, though its commit reported failure
    while (replayed < frame) playFrame(*replay, ++replayed);
    replay->commitFrame();
    expectSameContents(*r.store, *replay);
    if (HasFatalFailure()) return;
    acknowledged = frame;
  }
  std::printf("[ power loss ] %d trials, %d frames acknowledged, none lost, %d unacknowledged frames kept\n", trials,
              acknowledged, lostCommits);
  EXPECT_GE(trials, 20) << "too few trials in the time allowed for the test to mean much";
  EXPECT_GT(acknowledged, trials) << "too few frames were played for the test to mean much";
}

}  // namespace
