// Store commit costs on a file in /tmp (WAL, synchronous=FULL):
//  - BM_StoreCommitFrame10Keys: a frame that changed 10 keys, then commitFrame
//  - BM_SqliteBare10Upserts:    the same 10 upserts straight on SQLite, one transaction
//    (the floor for the above; their ratio is the store's overhead)
//  - BM_StoreCommitFrameNoChanges: commitFrame after a frame that changed nothing

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/store/save_store.h"

namespace {

// The process id keeps runs at the same time apart. Leftovers of the database and its WAL
// companions are deleted together, so each benchmark starts from an empty store; removing a
// missing file is no error.
std::string benchFile(const char* name) {
  const std::string path = "/tmp/twinmode_bench_" + std::to_string(::getpid()) + "_" + name + ".db";
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
  return path;
}

void removeFile(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

// Built on the first call and shared after that, so the timed loops don't pay for making strings.
const std::vector<std::string>& tenKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (int i = 0; i < 10; ++i) k.push_back("Counter" + std::to_string(i));
    return k;
  }();
  return keys;
}

void BM_StoreCommitFrame10Keys(benchmark::State& state) {
  const std::string path = benchFile("frame10");
  {
    // The inner block ends the store's life before removeFile deletes its files.
    auto r = eng::openSqliteStore(path);
    if (!r.store) {
      state.SkipWithError(r.error.c_str());
      return;
    }
    int32_t v = 0;
    for (auto _ : state) {
      // A new value each frame makes all ten keys really change; with a constant, the frames after
      // the first would have nothing to write.
      ++v;
      for (const std::string& k : tenKeys()) r.store->setInt(k, v);
      r.store->commitFrame();
    }
    if (r.store->stats().failedCommits) state.SkipWithError("a commit failed");
  }
  removeFile(path);
}
BENCHMARK(BM_StoreCommitFrame10Keys)->Unit(benchmark::kMicrosecond);

void BM_SqliteBare10Upserts(benchmark::State& state) {
  const std::string path = benchFile("bare10");
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
               "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, sval TEXT)"
               " WITHOUT ROWID",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* up = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO kv(key, kind, ival, sval) VALUES (?1, 1, ?2, NULL) ON CONFLICT(key) DO UPDATE "
                     "SET kind = excluded.kind, ival = excluded.ival, sval = excluded.sval",
                     -1, &up, nullptr);
  int32_t v = 0;
  // A failed open or CREATE TABLE also shows here, because the statement cannot be prepared
  // without its table. Later failures clear the flag for good.
  bool ok = up != nullptr;
  for (auto _ : state) {
    ++v;
    // One transaction around the ten upserts means one commit, and one sync of the log, per
    // iteration.
    ok &= sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const std::string& k : tenKeys()) {
      // SQLITE_STATIC makes SQLite keep the pointer without copying; the keys live in a static
      // vector, so it stays valid through the step.
      sqlite3_bind_text(up, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
      sqlite3_bind_int(up, 2, v);
      ok &= sqlite3_step(up) == SQLITE_DONE;
      // A stepped statement must be reset before new values can be bound to it.
      sqlite3_reset(up);
    }
    ok &= sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  if (!ok) state.SkipWithError(sqlite3_errmsg(db));
  // sqlite3_close refuses to close a connection that still has an unfinalized statement.
  sqlite3_finalize(up);
  sqlite3_close(db);
  removeFile(path);
}
BENCHMARK(BM_SqliteBare10Upserts)->Unit(benchmark::kMicrosecond);

void BM_StoreCommitFrameNoChanges(benchmark::State& state) {
  const std::string path = benchFile("nochange");
  {
    auto r = eng::openSqliteStore(path);
    if (!r.store) {
      state.SkipWithError(r.error.c_str());
      return;
    }
    for (const std::string& k : tenKeys()) r.store->setInt(k, 1);
    // Writes the keys once, untimed; this is the single transaction the check after the loop
    // expects.
    r.store->commitFrame();
    for (auto _ : state) {
      r.store->setInt(tenKeys()[0], 1);  // the game writing back an unchanged value
      r.store->commitFrame();
    }
    if (r.store->stats().transactions != 1) state.SkipWithError("an empty frame started a transaction");
  }
  removeFile(path);
}
BENCHMARK(BM_StoreCommitFrameNoChanges);

}  // namespace

BENCHMARK_MAIN();
