// The SQLite store: the file it writes, what it refuses to open, locking.

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/store/save_store.h"
#include "store_test_util.h"

namespace {

using namespace std::chrono_literals;
using store_test::ErrorCapture;
using store_test::RawDb;
using store_test::readBytes;
using store_test::ScratchDir;
using store_test::writeBytes;

// A failed open is recorded but does not end the test, and the result is then null. Tests that
// should stop there assert the pointer themselves.
std::unique_ptr<eng::SaveStore> openOk(const std::string& path, eng::SqliteStoreOptions opts = {}) {
  auto r = eng::openSqliteStore(path, opts);
  EXPECT_TRUE(r.store) << r.error;
  EXPECT_EQ(r.error, "");
  return std::move(r.store);
}

// Number of committed transactions in a WAL file (frames whose "database size
// after commit" field is set), counting the frames of the current WAL
// generation only.
int walCommits(const std::string& walPath) {
  const std::string b = readBytes(walPath);
  // A WAL file starts with a 32-byte header; with less than that there is nothing to count.
  if (b.size() < 32) return 0;
  // WAL numbers are big-endian. The cast to uint8_t keeps bytes above 127 from being sign-extended
  // where char is signed.
  auto be32 = [&](size_t off) {
    return (uint32_t{uint8_t(b[off])} << 24) | (uint32_t{uint8_t(b[off + 1])} << 16) |
           (uint32_t{uint8_t(b[off + 2])} << 8) | uint32_t{uint8_t(b[off + 3])};
  };
  const uint32_t pageSize = be32(8), salt1 = be32(16), salt2 = be32(20);
  int commits = 0;
  // A frame is a 24-byte header and one page, so with pages of 4096 bytes frames start at 32,
  // 4152, 8272 and so on. A frame cut off at the end of the file is not counted.
  for (size_t off = 32; off + 24 + pageSize <= b.size(); off += 24 + pageSize) {
    // When the log is restarted its salts change and old frames may remain behind the new ones.
    // The first frame with other salts ends the current generation.
    if (be32(off + 8) != salt1 || be32(off + 12) != salt2) break;
    // A transaction may span several frames but only its last one carries this field, so it counts
    // once.
    if (be32(off + 4) != 0) ++commits;
  }
  return commits;
}

TEST(SqliteStore, ValuesPersistAcrossReopenAfterCommit) {
  ScratchDir dir;
  const std::string path = dir.file("save.db");
  // Used as key and as value. It would break any statement put together from text instead of bound
  // parameters.
  const std::string quote = "it's \"quoted\"; DROP TABLE kv; --";
  {
    auto s = openOk(path);
    s->setInt("TotalEarning", 1234);
    s->setInt("neg", -77);
    s->setInt("max", INT32_MAX);
    s->setInt("min", INT32_MIN);
    s->setString("name", "Zo\xC3\xAB");
    s->setString(quote, quote);
    // The length is given because a plain literal would end at the NUL; the store has to keep all
    // three bytes.
    s->setString("nul", std::string("a\0b", 3));
    s->commitFrame();
  }
  auto s = openOk(path);
  EXPECT_EQ(s->getInt("TotalEarning"), 1234);
  EXPECT_EQ(s->getInt("neg"), -77);
  EXPECT_EQ(s->getInt("max"), INT32_MAX);
  EXPECT_EQ(s->getInt("min"), INT32_MIN);
  EXPECT_EQ(s->getString("name"), "Zo\xC3\xAB");
  EXPECT_EQ(s->getString(quote), quote);
  EXPECT_EQ(s->getString("nul"), std::string("a\0b", 3));
  // An int read of a key that holds a string gives 0, not an error or a conversion.
  EXPECT_EQ(s->getInt("name"), 0);
  EXPECT_EQ(s->keys().size(), 7u);
}

TEST(SqliteStore, DestroyWithoutCommitLosesPendingAndSaveKeepsThem) {
  ScratchDir dir;
  const std::string path = dir.file("save.db");
  {
    auto s = openOk(path);
    s->setInt("committed", 1);
    s->commitFrame();
    // Overwrites a committed value without a commit. After reopening, the old value 1 must be
    // back, not merely the new key missing.
    s->setInt("committed", 2);
    s->setInt("pending", 3);
  }  // a crash, as far as the file knows: no implicit commit
  {
    auto s = openOk(path);
    EXPECT_EQ(s->getInt("committed"), 1);
    EXPECT_FALSE(s->hasKey("pending"));
    s->setInt("saved", 4);
    // Commits by itself, with no commitFrame before it.
    s->save();  // clean shutdown
  }
  auto s = openOk(path);
  EXPECT_EQ(s->getInt("saved"), 4);
}

TEST(SqliteStore, FileIsWalWithOurApplicationIdAndTable) {
  ScratchDir dir;
  const std::string path = dir.file("nested/dirs/made/save.db");  // parents created
  auto s = openOk(path);
  s->setInt("x", 1);
  s->commitFrame();
  // A second, read-only connection looks at the file while the store is still open, so what it
  // sees is already committed.
  RawDb raw(path, SQLITE_OPEN_READONLY);
  EXPECT_EQ(raw.text("PRAGMA application_id"), std::to_string(eng::kSaveStoreApplicationId));
  EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
  // Compares the column names and their order in a single string.
  EXPECT_EQ(raw.text("SELECT group_concat(name) FROM pragma_table_info('kv')"), "key,kind,ival,sval");
  EXPECT_EQ(raw.text("SELECT ival FROM kv WHERE key = 'x'"), "1");
}

TEST(SqliteStore, EachFrameIsOneTransactionAndAnEmptyFrameNone) {
  ScratchDir dir;
  const std::string path = dir.file("save.db");
  auto s = openOk(path);
  const std::string wal = path + "-wal";
  // Opening may write transactions of its own, so later counts are taken relative to this one.
  const int afterOpen = walCommits(wal);  // creating the table
  // Eleven keys change in this frame, ten ints and a string, and together they must make one
  // commit.
  for (int i = 0; i < 10; ++i) s->setInt("k" + std::to_string(i), i + 1);
  s->setString("label", "ten keys");
  s->commitFrame();
  EXPECT_EQ(walCommits(wal), afterOpen + 1);
  s->commitFrame();
  s->commitFrame();
  // The loop gave k3 the value 3 + 1 = 4, so this write changes nothing and the frame counts as
  // empty.
  s->setInt("k3", 4);  // unchanged value
  s->commitFrame();
  EXPECT_EQ(walCommits(wal), afterOpen + 1);
  s->setInt("k3", 40);
  s->save();
  EXPECT_EQ(walCommits(wal), afterOpen + 2);
  // The store's own count leaves out whatever opening wrote: only the two commits made here are in
  // it.
  EXPECT_EQ(s->stats().transactions, 2u);
}

TEST(SqliteStore, EmptyFrameTakesNoLockEvenWhileAnotherWriterHoldsIt) {
  ScratchDir dir;
  const std::string path = dir.file("save.db");
  // The long timeout is the measuring tool: a commit that asked for the lock would wait up to 2 s,
  // so finishing in under 500 ms shows that it did not ask.
  auto s = openOk(path, {.busyTimeoutMs = 2000});
  s->setInt("a", 1);
  s->commitFrame();
  ErrorCapture errors;
  RawDb other(path);
  // Takes the write lock at once, without waiting for a first write.
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
  const auto t0 = std::chrono::steady_clock::now();
  s->commitFrame();
  // The same value again, so this frame also has nothing to write.
  s->setInt("a", 1);
  s->commitFrame();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms);
  EXPECT_TRUE(errors.messages.empty());
  EXPECT_EQ(s->stats().transactions, 1u);
  other.exec("ROLLBACK");
}

TEST(SqliteStore, FailedCommitIsReportedAndKeepsChangesForTheNextCommit) {
  ScratchDir dir;
  const std::string path = dir.file("save.db");
  // Short, because this test runs into the timeout on purpose, twice.
  auto s = openOk(path, {.busyTimeoutMs = 50});
  ErrorCapture errors;
  {
    RawDb other(path);
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
    s->setInt("coins", 10);
    s->commitFrame();  // busy beyond the timeout
    s->addInt("coins", 5);
    s->commitFrame();  // fails again: not reported twice
    // Reads include changes that are not on disk yet: 10 from the first failed frame plus 5.
    EXPECT_EQ(s->getInt("coins"), 15);
    EXPECT_EQ(s->stats().failedCommits, 2u);
    // Both changes were to the same key, so one key is pending, not two.
    EXPECT_EQ(s->stats().pendingKeys, 1u);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find(path), std::string::npos) << errors.messages[0];
    EXPECT_NE(errors.messages[0].find("commit failed"), std::string::npos) << errors.messages[0];
    EXPECT_NE(errors.messages[0].find("kept"), std::string::npos) << errors.messages[0];
    // Ends the other transaction and frees the lock, so the next commit can go through.
    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
  }
  s->commitFrame();
  EXPECT_EQ(s->stats().pendingKeys, 0u);
  EXPECT_EQ(errors.messages.size(), 2u);  // "succeeded again"
  // Closed first, so that the value below is read from the file by a new store and not from this
  // one's memory.
  s.reset();
  EXPECT_EQ(openOk(path)->getInt("coins"), 15);
}

TEST(SqliteStore, WaitsForAnotherProcessHoldingTheWriteLock) {
  ScratchDir dir;
  const std::string path = dir.file("save.db");
  openOk(path)->save();  // create the file; no connection stays open across fork
  // The child sends one byte through this pipe once it holds the lock, so the parent does not
  // start timing too early.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child uses plain SQLite calls and leaves through _exit, so no destructors or exit handlers
  // inherited from the parent run in it.
  if (child == 0) {
    ::close(ready[0]);
    sqlite3* db = nullptr;
    // Inserts a row in the store's own format, kind 1 with the number in ival, and leaves the
    // transaction open.
    int ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
             sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO kv VALUES ('child', 1, 7, NULL)", nullptr, nullptr,
                          nullptr) == SQLITE_OK;
    const char byte = ok ? 1 : 0;
    (void)!::write(ready[1], &byte, 1);
    // Keeps the lock for a while after reporting, so that the parent's commit meets it.
    std::this_thread::sleep_for(200ms);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    ::_exit(ok ? 0 : 1);
  }
  ::close(ready[1]);
  char byte = 0;
  // The parent has closed its own write end, so a child that dies before writing causes an end of
  // file here, not a hang.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(byte, 1) << "child could not take the write lock";

  ErrorCapture errors;
  auto s = openOk(path);  // opening an existing store needs no write lock
  s->setInt("parent", 9);
  const auto t0 = std::chrono::steady_clock::now();
  s->commitFrame();  // waits for the child's COMMIT
  const auto waited = std::chrono::steady_clock::now() - t0;
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The bound is 100 ms and not 200 because part of the child's sleep passes while the parent
  // opens its store.
  EXPECT_GE(waited, 100ms);
  EXPECT_EQ(s->stats().failedCommits, 0u);
  EXPECT_TRUE(errors.messages.empty());
  s.reset();
  auto again = openOk(path);
  // The child's row was committed after the parent had opened the file. Finding both rows shows
  // that a commit writes the changed keys and does not replace the table with what was loaded.
  EXPECT_EQ(again->getInt("child"), 7);
  EXPECT_EQ(again->getInt("parent"), 9);
}

// Opening must fail, name the file, and leave it (and its directory) as it was.
void expectRefusedAndUntouched(const ScratchDir& dir, const std::string& path, const std::string& reasonPart) {
  const std::string before = readBytes(path);
  // The folder listing catches logs and other side files that an attempt to open might leave
  // behind.
  const auto entries = dir.entries();
  auto r = eng::openSqliteStore(path);
  EXPECT_FALSE(r.store);
  EXPECT_NE(r.error.find(path), std::string::npos) << r.error;
  EXPECT_NE(r.error.find(reasonPart), std::string::npos) << r.error;
  EXPECT_EQ(readBytes(path), before) << "file was modified";
  EXPECT_EQ(dir.entries(), entries) << "files were added or removed next to it";
}

TEST(SqliteStore, GarbageAndCorruptFilesAreReportedAndLeftUntouched) {
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string random(8192, '\0');
  for (char& c : random) c = static_cast<char>(rng());
  // The real 16-byte SQLite signature, closing NUL included, in front of random bytes: it passes a
  // look at the signature but not a reading of the header.
  std::string fakeHeader = std::string("SQLite format 3\0", 16) + random.substr(16);

  std::string corruptStore;  // a real store with its table's root page damaged
  {
    ScratchDir d;
    {
      auto s = openOk(d.file("s.db"));
      // Enough rows to fill several pages, which the size check below relies on.
      for (int i = 0; i < 300; ++i) s->setString("key" + std::to_string(i), std::string(40, 'v'));
      s->save();
    }
    // Read after the store has closed, when SQLite has moved the log into the main file, so these
    // bytes are the whole database.
    corruptStore = readBytes(d.file("s.db"));
    ASSERT_GT(corruptStore.size(), 3 * 4096u);
    // With pages of 4096 bytes, offset 4096 is the start of page 2. Overwriting the first bytes
    // there ruins the header of that page.
    for (size_t i = 4096; i < 4096 + 64; ++i) corruptStore[i] = '\xEE';
  }

  // Goes from files that are plainly not SQLite to ones that look more and more like a store. The
  // last is cut 100 bytes into its second page.
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"random bytes", random, "not a readable SQLite database"},
      {"text", "player=1\ncoins=99\n" + std::string(200, '#'), "not a readable SQLite database"},
      {"fake header", fakeHeader, ""},
      {"damaged store", corruptStore, ""},
      {"truncated store", corruptStore.substr(0, 4096 + 100), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string path = dir.file("save.db");
    writeBytes(path, c.bytes);
    expectRefusedAndUntouched(dir, path, c.reason);
  }
}

TEST(SqliteStore, ForeignSqliteFilesAreReportedAndLeftUntouched) {
  // setup is the SQL that makes the file and reason is a piece of the error it must cause. The
  // cases run from foreign files to ones that carry the right marks and differ only in a column, a
  // key or a single row.
  const struct {
    const char* name;
    const char* setup;
    const char* reason;
  } cases[] = {
      {"other application_id", "PRAGMA application_id=1234; CREATE TABLE kv(key TEXT PRIMARY KEY, kind, ival, sval)",
       "application_id"},
      {"other application_id, WAL",
       "PRAGMA journal_mode=WAL; PRAGMA application_id=99; CREATE TABLE t(x); INSERT INTO t VALUES (1)",
       "application_id"},
      {"no kv table", "CREATE TABLE settings(name TEXT, value TEXT); INSERT INTO settings VALUES ('a','b')",
       "no 'kv' table"},
      {"kv with other columns", "CREATE TABLE kv(k TEXT, v TEXT)", "unexpected"},
      {"newer schema",
       "PRAGMA application_id=1415007556; PRAGMA user_version=99;"
       "CREATE TABLE kv(key TEXT PRIMARY KEY, kind INTEGER, ival INTEGER, sval TEXT)",
       "newer version"},
      {"empty but versioned", "PRAGMA user_version=3", "user_version"},
      // Ours by every mark, yet not what the store writes: refused before the
      // file is switched to WAL or stamped.
      {"a row of an unknown kind",
       "PRAGMA application_id=1415007556; PRAGMA user_version=1; CREATE TABLE kv(key TEXT PRIMARY KEY, kind INTEGER, "
       "ival INTEGER, sval TEXT); "
       "INSERT INTO kv VALUES ('coins', 1, 5, NULL), ('odd', 3, 1, NULL)",
       "key 'odd' has an unknown kind '3'"},
      {"a kind stored as text",
       "PRAGMA application_id=1415007556; PRAGMA user_version=1; CREATE TABLE kv(key TEXT PRIMARY KEY, kind, ival, "
       "sval); "
       "INSERT INTO kv VALUES ('coins', 'one', 5, NULL)",
       "key 'coins' has an unknown kind 'one' (text"},
      {"a kind of 1.5",
       "PRAGMA application_id=1415007556; PRAGMA user_version=1; CREATE TABLE kv(key TEXT PRIMARY KEY, kind, ival, "
       "sval); "
       "INSERT INTO kv VALUES ('coins', 1.5, 5, NULL)",
       "unknown kind '1.5' (real"},
      {"an int holding text",
       "PRAGMA application_id=1415007556; PRAGMA user_version=1; CREATE TABLE kv(key TEXT PRIMARY KEY, kind, ival, "
       "sval); "
       "INSERT INTO kv VALUES ('coins', 1, 'many', NULL)",
       "key 'coins' is an int whose value is text"},
      {"a string holding a number",
       "PRAGMA application_id=1415007556; PRAGMA user_version=1; CREATE TABLE kv(key TEXT PRIMARY KEY, kind, ival, "
       "sval); "
       "INSERT INTO kv VALUES ('name', 2, NULL, 7)",
       "key 'name' is a string whose value is integer"},
      {"a key that is not text",
       "PRAGMA application_id=1415007556; PRAGMA user_version=1; CREATE TABLE kv(key PRIMARY KEY, kind, ival, sval); "
       "INSERT INTO kv VALUES (12, 1, 5, NULL)",
       "a row's key is not text (integer)"},
      {"kv without its primary key",
       "PRAGMA application_id=1415007556; PRAGMA user_version=1; CREATE TABLE kv(key TEXT, kind INTEGER, ival INTEGER, "
       "sval TEXT)",
       "not keyed by 'key'"},
      {"kv as a view",
       "PRAGMA application_id=1415007556; PRAGMA user_version=1; CREATE TABLE t(a); CREATE VIEW kv(key, kind, ival, "
       "sval) AS SELECT a, 1, 1, NULL FROM t",
       "'kv' is a view, not a table"},
      // Found by the store's fuzz target: the read-only checks passed, and
      // the file was stamped before the store's statements failed to compile.
      {"a constraint calling an unknown function",
       "CREATE TABLE kv(key TEXT PRIMARY KEY, kind INTEGER CHECK (kind IN (1, 2)), ival INTEGER, sval TEXT); "
       "INSERT INTO kv VALUES ('coins', 1, 5, NULL); PRAGMA writable_schema=ON; "
       "UPDATE sqlite_master SET sql = replace(sql, 'kind IN (1, 2)', 'nosuchfn(kind)') WHERE name = 'kv'",
       "the store cannot write its table 'kv': unknown function: nosuchfn()"},
  };
  // The SQL above spells this number out as text. If the constant changed, those files would be
  // refused for their id before the check they are meant for, so the build stops instead.
  static_assert(eng::kSaveStoreApplicationId == 1415007556);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string path = dir.file("save.db");
    {
      // Scoped so that the raw connection is closed before the store tries the file.
      RawDb raw(path);
      ASSERT_EQ(raw.exec(c.setup), SQLITE_OK) << sqlite3_errmsg(raw.get());
    }
    // Closing the last connection folds in the log and removes it, in the WAL case too. With a log
    // left over, the main file alone would not be the whole database and the comparison would mean
    // little.
    ASSERT_FALSE(std::filesystem::exists(path + "-wal"));
    expectRefusedAndUntouched(dir, path, c.reason);
  }
  std::printf("[ bad files ] %zu foreign or malformed stores refused with their bytes unchanged\n", std::size(cases));
}

// A store that cannot keep saving is refused at open, naming the path, and
// leaves nothing beside the file.
TEST(SqliteStore, StoresThatCannotBeWrittenAreRefused) {
  {
    ScratchDir dir;
    const std::string path = dir.file("save.db");
    // Starts from a valid store that is closed again at once, so the file mode is the one thing
    // left to refuse.
    openOk(path)->save();
    ::chmod(path.c_str(), 0444);
    // Runs for root as well, who may write in spite of the mode, so the refusal has to come from
    // the permission bits and not from a failed write.
    expectRefusedAndUntouched(dir, path, "cannot be written: the file is read-only (write-protected)");
  }
  if (::geteuid() != 0) {
    ScratchDir dir;  // root writes into any folder
    const std::string path = dir.file("save.db");
    openOk(path)->save();
    ::chmod(dir.path().c_str(), 0555);
    // WAL mode creates its log next to the database, so a writable file in a read-only folder is
    // not enough. The folder's mode is put back before the checks, which lets it be cleaned up.
    auto r = eng::openSqliteStore(path);
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_FALSE(r.store);
    EXPECT_NE(r.error.find("is not writable"), std::string::npos) << r.error;
  }
  // Root is not held back by folder permissions, so a file system mounted read-only takes their
  // place.
  if (::geteuid() == 0) {
    ScratchDir dir;
    const std::string mnt = dir.file("ro");
    std::filesystem::create_directory(mnt);
    if (::system(("mount -t tmpfs -o size=1m tmpfs '" + mnt + "' 2>/dev/null").c_str()) != 0) {
      std::printf("[ skipped ] cannot mount a tmpfs here: read-only mount not tried\n");
      return;
    }
    const std::string path = mnt + "/save.db";
    // The store has to be made while the mount is still writable; it is switched to read-only
    // afterwards.
    openOk(path)->save();
    const bool remounted = ::system(("mount -o remount,ro '" + mnt + "'").c_str()) == 0;
    if (remounted) {
      const std::string before = readBytes(path);
      auto r = eng::openSqliteStore(path);
      EXPECT_FALSE(r.store);
      EXPECT_NE(r.error.find(path), std::string::npos) << r.error;
      EXPECT_NE(r.error.find("read-only file system"), std::string::npos) << r.error;
      EXPECT_EQ(readBytes(path), before);
    }
    // Unmounted whether or not the remount worked, because the scratch folder cannot be removed
    // while something is mounted in it. The remount itself is checked last for that reason.
    EXPECT_EQ(::system(("umount '" + mnt + "'").c_str()), 0);
    EXPECT_TRUE(remounted);
  }
}

TEST(SqliteStore, ASecondGameOnTheSameFileIsRefusedUntilTheFirstQuits) {
  ScratchDir dir;
  const std::string path = dir.file("save.db");
  openOk(path)->save();
  // One pipe in each direction: ready tells the parent that the child has the store open, quit
  // tells the child to finish.
  int ready[2], quit[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(quit), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto r = eng::openSqliteStore(path);
    const char ok = r.store ? 1 : 0;
    (void)!::write(ready[1], &ok, 1);
    // Blocks here with the store open, which keeps the file in use while the parent tries it.
    char byte;
    (void)!::read(quit[0], &byte, 1);
    if (r.store) {
      r.store->setInt("child", 1);
      // Saves, then leaves through _exit without destroying the store, so what it held on the file
      // is dropped by the end of the process.
      r.store->save();
    }
    ::_exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);
  auto second = eng::openSqliteStore(path);
  EXPECT_FALSE(second.store);
  EXPECT_NE(second.error.find("the save file '" + path + "' is in use by another running game"), std::string::npos)
      << second.error;
  auto again = eng::openSqliteStore(path);  // a refusal leaves nothing held
  EXPECT_FALSE(again.store);
  (void)!::write(quit[1], "q", 1);
  int status = 0;
  // Waits for the process to be gone before opening again; a child that is only about to leave
  // would still hold the file.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  for (int fd : {ready[0], ready[1], quit[0], quit[1]}) ::close(fd);
  auto after = openOk(path);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->getInt("child"), 1);
}

// On a small tmpfs (mounted here when the test runs as root): a commit that
// finds the disk full is reported once, keeps its changes, gives the log's
// space back, and succeeds once there is room again; the log of a small store
// never grows large by itself.
TEST(SqliteStore, AFullDiskIsReportedAndRecoveredWithoutLosingChanges) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  ScratchDir dir;
  const std::string mnt = dir.file("small");
  std::filesystem::create_directory(mnt);
  if (::system(("mount -t tmpfs -o size=512k tmpfs '" + mnt + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here";
  // Declared after dir and before the stores, so destruction in reverse order closes the database,
  // then unmounts, then lets the folder go. It also runs when an assertion ends the test early.
  struct Unmount {
    std::string m;
    ~Unmount() { (void)!::system(("umount '" + m + "'").c_str()); }
  } unmount{mnt};
  const std::string path = mnt + "/save.db";
  {
    auto s = openOk(path);
    ASSERT_TRUE(s);
    // A frame that changes something adds at least one page to the log, about 4 KB, so 400 of them
    // would need over 1.6 MB on a disk of 512 KB. They fit only if the log is emptied along the
    // way.
    for (int i = 0; i < 400; ++i) {  // many small frames
      s->setInt("frame", i);
      s->setString("name", std::string(20, static_cast<char>('a' + i % 26)));
      s->commitFrame();
    }
    // 96 KB is room for about 23 frames of 4120 bytes.
    EXPECT_LE(std::filesystem::file_size(path + "-wal"), 96u * 1024) << "the log is checkpointed and cut back";
  }
  // The game is running when the disk fills up.
  ErrorCapture errors;
  auto s = openOk(path);
  ASSERT_TRUE(s);
  const std::string filler = mnt + "/filler";
  {
    std::ofstream f(filler, std::ios::binary);
    std::string block(4096, 'x');
    // Flushes each block so that a full disk shows at once; the first write that fails ends the
    // loop.
    while (f.write(block.data(), static_cast<std::streamsize>(block.size())) && f.flush()) {
    }
  }
  // Becomes the index of the first key whose commit failed.
  int failedAt = -1;
  // 200 values of 3000 bytes are 600,000 bytes, more than the whole disk holds, so the loop cannot
  // run out before a commit fails.
  for (int i = 0; i < 200 && failedAt < 0; ++i) {
    s->setString("big" + std::to_string(i), std::string(3000, 'y'));
    s->commitFrame();
    // A commit that worked leaves nothing pending, so a pending key is the sign of failure.
    if (s->stats().pendingKeys > 0) failedAt = i;
  }
  ASSERT_GE(failedAt, 0) << "the disk never filled";
  for (int k = 0; k < 5; ++k) s->commitFrame();  // retried every frame, reported once
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_NE(errors.messages[0].find("commit failed"), std::string::npos) << errors.messages[0];
  EXPECT_NE(errors.messages[0].find(path), std::string::npos) << errors.messages[0];
  EXPECT_EQ(s->getString("big" + std::to_string(failedAt)), std::string(3000, 'y')) << "kept for the retry";
  // At most 4096 bytes is less than a single frame with its header, so the log holds no complete
  // frame.
  EXPECT_LE(std::filesystem::file_size(path + "-wal"), 4096u) << "the log was truncated to give space back";
  s->save();
  EXPECT_EQ(errors.messages.size(), 2u) << "an explicit save reports its failure again";
  // Makes room again. The very next frame has to write what was kept, without the value being set
  // a second time.
  std::filesystem::remove(filler);
  s->commitFrame();
  EXPECT_EQ(s->stats().pendingKeys, 0u);
  ASSERT_EQ(errors.messages.size(), 3u);
  EXPECT_NE(errors.messages[2].find("succeeded again"), std::string::npos) << errors.messages[2];
  s.reset();
  auto back = openOk(path);
  ASSERT_TRUE(back);
  // Includes failedAt itself, the key whose first commit failed, along with those committed before
  // it.
  for (int i = 0; i <= failedAt; ++i) EXPECT_EQ(back->getString("big" + std::to_string(i)).size(), 3000u) << i;
  // The last value of the 400 small frames, which must have outlived both the checkpoints and the
  // full disk.
  EXPECT_EQ(back->getInt("frame"), 399);
}

TEST(SqliteStore, AcceptsAnEmptyFileAndAnUnmarkedFileWithOurTable) {
  {
    ScratchDir dir;  // what a crash right after creating the file leaves
    writeBytes(dir.file("save.db"), "");
    auto s = openOk(dir.file("save.db"));
    ASSERT_TRUE(s);
    s->setInt("a", 1);
    s->save();
  }
  {
    ScratchDir dir;
    const std::string path = dir.file("save.db");
    {
      RawDb raw(path);
      // The table has the right shape but the file carries no application id. Its rows show the
      // two kinds: 1 keeps a number in ival, 2 keeps text in sval.
      ASSERT_EQ(raw.exec("CREATE TABLE kv(key TEXT PRIMARY KEY, kind INTEGER, ival INTEGER, sval TEXT);"
                         "INSERT INTO kv VALUES ('coins', 1, 5, NULL), ('name', 2, NULL, 'Kim')"),
                SQLITE_OK);
    }
    auto s = openOk(path);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getInt("coins"), 5);
    EXPECT_EQ(s->getString("name"), "Kim");
    // Closed first, so the raw connection reads what the store left in the file: opening must have
    // stamped it with the store's id.
    s.reset();
    EXPECT_EQ(RawDb(path).text("PRAGMA application_id"), std::to_string(eng::kSaveStoreApplicationId));
  }
}

TEST(SqliteStore, UnusablePathsAreReported) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("adir"));
  auto r = eng::openSqliteStore(dir.file("adir"));
  EXPECT_FALSE(r.store);
  EXPECT_NE(r.error.find("not a regular file"), std::string::npos) << r.error;

  // A regular file stands where a folder is needed, so the parent folder cannot be made, and the
  // file must not be replaced to make room for it.
  writeBytes(dir.file("afile"), "x");
  r = eng::openSqliteStore(dir.file("afile") + "/save.db");
  EXPECT_FALSE(r.store);
  EXPECT_NE(r.error.find("cannot create directory"), std::string::npos) << r.error;
  EXPECT_EQ(readBytes(dir.file("afile")), "x");

  r = eng::openSqliteStore("");
  EXPECT_FALSE(r.store);
  EXPECT_FALSE(r.error.empty());
}

TEST(SqliteStore, UnreadableFileIsReported) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  ScratchDir dir;
  const std::string path = dir.file("save.db");
  openOk(path)->save();
  ::chmod(path.c_str(), 0);
  // Tried with no permissions at all; they are given back before the checks, so the file is
  // ordinary again whatever the outcome.
  auto r = eng::openSqliteStore(path);
  ::chmod(path.c_str(), 0600);
  EXPECT_FALSE(r.store);
  EXPECT_NE(r.error.find(path), std::string::npos) << r.error;
}

}  // namespace
