// The SQLite store. One table:
//
//   kv(key TEXT PRIMARY KEY, kind INTEGER (1 int, 2 string), ival INTEGER, sval TEXT)
//
// marked with PRAGMA application_id = kSaveStoreApplicationId and
// user_version = kSchemaVersion. The whole table is read into the cache at
// open; each commit writes the pending changes in one BEGIN IMMEDIATE ...
// COMMIT. Keys and values are only ever bound as parameters.
//
// Opening, in order: the place must be writable; the file is locked against a
// second running game (flock on the file, held for the store's life); an
// existing file is checked through a read-only connection (quick_check,
// application_id, schema, every row), so nothing is ever written to a file
// that turns out to be corrupt or foreign; only then is it opened read-write,
// switched to WAL and stamped. A new (or blank) file is built complete under a
// temporary name and linked into place: a rollback journal of a half-made
// file could not be rolled back by the read-only check and would lock the
// player out.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>

#include "engine/store/store_cache.h"

namespace eng {

namespace {

using store_detail::Value;
using store_detail::ValueMap;

constexpr int kSchemaVersion = 1;

constexpr const char* kCreateSchema =
    "CREATE TABLE kv("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL CHECK (kind IN (1, 2)),"
    " ival INTEGER,"
    " sval TEXT"
    ") WITHOUT ROWID";

constexpr const char* kUpsert =
    "INSERT INTO kv(key, kind, ival, sval) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, ival = excluded.ival, "
    "sval = excluded.sval";
constexpr const char* kClear = "DELETE FROM kv";
constexpr const char* kSelectAll = "SELECT key, kind, ival, sval FROM kv";

// --- small SQLite helpers ----------------------------------------------------

class Stmt {
 public:
  Stmt(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  bool ok() const { return rc_ == SQLITE_OK && s_; }
  sqlite3_stmt* get() const { return s_; }

 private:
  sqlite3_stmt* s_ = nullptr;
  int rc_ = SQLITE_OK;
};

std::string errorOf(sqlite3* db) {
  return std::string(sqlite3_errmsg(db)) + " (code " + std::to_string(sqlite3_extended_errcode(db)) + ")";
}

// Runs constant SQL (never built from data). Returns "" or the error.
std::string exec(sqlite3* db, const char* sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return {};
  std::string e = msg ? msg : sqlite3_errmsg(db);
  sqlite3_free(msg);
  return e + " (code " + std::to_string(sqlite3_extended_errcode(db)) + ")";
}

// First column of the first row of a constant query, as text; nullopt on error
// (`error` set) — an empty result gives "".
std::optional<std::string> queryText(sqlite3* db, const char* sql, std::string& error) {
  Stmt st(db, sql);
  if (!st.ok()) {
    error = errorOf(db);
    return std::nullopt;
  }
  const int rc = sqlite3_step(st.get());
  if (rc == SQLITE_ROW) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    return std::string(t ? t : "");
  }
  if (rc == SQLITE_DONE) return std::string();
  error = errorOf(db);
  return std::nullopt;
}

std::optional<int64_t> queryInt(sqlite3* db, const char* sql, std::string& error) {
  Stmt st(db, sql);
  if (!st.ok()) {
    error = errorOf(db);
    return std::nullopt;
  }
  const int rc = sqlite3_step(st.get());
  if (rc == SQLITE_ROW) return sqlite3_column_int64(st.get(), 0);
  if (rc == SQLITE_DONE) return 0;
  error = errorOf(db);
  return std::nullopt;
}

// Text from a file quoted in a message: a short excerpt, one line.
std::string excerpt(std::string s) {
  if (s.size() > 40) s = s.substr(0, 40) + "...";
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return s;
}

std::string hex32(int64_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(static_cast<uint32_t>(v)));
  return buf;
}

// --- what is in a file -------------------------------------------------------

enum class Content { Blank, Ours, Foreign };

struct Inspection {
  Content content = Content::Foreign;
  std::string reason;       // why it is foreign or unreadable
  bool needsStamp = false;  // ours but application_id 0 (to be set)
};

// Read-only look at the database on `db`: writes nothing. `checkRows` also
// checks every row's kind and types.
Inspection inspect(sqlite3* db, bool checkRows) {
  Inspection r;
  std::string err;
  const auto appId = queryInt(db, "PRAGMA application_id", err);
  if (!appId) {
    r.reason = "not a readable SQLite database: " + err;
    return r;
  }
  const auto version = queryInt(db, "PRAGMA user_version", err);
  const auto objects = version ? queryInt(db, "SELECT count(*) FROM sqlite_master", err) : std::nullopt;
  if (!objects) {
    r.reason = "not a readable SQLite database: " + err;
    return r;
  }
  if (*appId != 0 && *appId != kSaveStoreApplicationId) {
    r.reason = "foreign SQLite database (application_id " + hex32(*appId) + ", ours is " +
               hex32(kSaveStoreApplicationId) + ")";
    return r;
  }
  if (*objects == 0) {
    // An empty database: what a crash right after creating the file leaves.
    if (*version != 0) {
      r.reason = "foreign SQLite database (empty, user_version " + std::to_string(*version) + ")";
      return r;
    }
    r.content = Content::Blank;
    return r;
  }
  std::string err2;
  const auto type = queryText(db, "SELECT type FROM sqlite_master WHERE name = 'kv'", err2);
  if (!type) {
    r.reason = "not a readable SQLite database: " + err2;
    return r;
  }
  if (type->empty()) {
    r.reason = "foreign SQLite database (no 'kv' table)";
    return r;
  }
  if (*type != "table") {
    r.reason = "foreign SQLite database ('kv' is a " + excerpt(*type) + ", not a table)";
    return r;
  }
  Stmt cols(db, "SELECT name, pk FROM pragma_table_info('kv') ORDER BY cid");
  if (!cols.ok()) {
    r.reason = "not a readable SQLite database: " + errorOf(db);
    return r;
  }
  std::string names, keys;
  int rc;
  while ((rc = sqlite3_step(cols.get())) == SQLITE_ROW) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(cols.get(), 0));
    names += std::string(t ? t : "") + ",";
    keys += sqlite3_column_int(cols.get(), 1) ? "1" : "0";
  }
  if (rc != SQLITE_DONE) {
    r.reason = "not a readable SQLite database: " + errorOf(db);
    return r;
  }
  if (names != "key,kind,ival,sval,") {
    r.reason = "foreign SQLite database (table 'kv' has unexpected columns " +
               excerpt(names.substr(0, names.size() - 1)) + ")";
    return r;
  }
  if (keys != "1000") {
    r.reason = "foreign SQLite database (table 'kv' is not keyed by 'key' alone)";
    return r;
  }
  if (*version > kSchemaVersion) {
    r.reason = "save store written by a newer version (schema " + std::to_string(*version) + ", this build knows " +
               std::to_string(kSchemaVersion) + ")";
    return r;
  }
  if (checkRows) {
    // Every row must be what the store itself writes: a text key, kind 1 with
    // an integer or kind 2 with a text. Checked here, before anything is
    // written, rather than while loading.
    Stmt bad(db,
             "SELECT CAST(key AS TEXT), typeof(key), CAST(kind AS TEXT), typeof(kind), typeof(ival), typeof(sval) "
             "FROM kv WHERE NOT (typeof(key) = 'text' AND typeof(kind) = 'integer' AND "
             "((kind = 1 AND typeof(ival) = 'integer') OR (kind = 2 AND typeof(sval) = 'text'))) LIMIT 1");
    if (!bad.ok()) {
      r.reason = "not a readable SQLite database: " + errorOf(db);
      return r;
    }
    rc = sqlite3_step(bad.get());
    if (rc == SQLITE_ROW) {
      auto col = [&](int i) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(bad.get(), i));
        return excerpt(t ? t : "");
      };
      const std::string key = "key '" + col(0) + "'";
      if (col(1) != "text")
        r.reason = "a row's key is not text (" + col(1) + ")";
      else if (col(3) != "integer" || (col(2) != "1" && col(2) != "2"))
        r.reason = key + " has an unknown kind '" + col(2) + "' (" + col(3) + "; the kinds are 1 and 2)";
      else if (col(2) == "1")
        r.reason = key + " is an int whose value is " + col(4) + ", not an integer";
      else
        r.reason = key + " is a string whose value is " + col(5) + ", not text";
      r.reason = "unreadable save data (" + r.reason + ")";
      return r;
    }
    if (rc != SQLITE_DONE) {
      r.reason = "not a readable SQLite database: " + errorOf(db);
      return r;
    }
  }
  r.content = Content::Ours;
  r.needsStamp = *appId == 0 || *version != kSchemaVersion;
  return r;
}

bool fileExists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

std::string folderOf(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

// Opens a connection through the chosen VFS (empty: the default).
int openDb(const std::string& path, int flags, const SqliteStoreOptions& o, sqlite3** db) {
  return sqlite3_open_v2(path.c_str(), db, flags, o.vfs.empty() ? nullptr : o.vfs.c_str());
}

// Why the store could not keep saving at `path`, or "". Checked before
// anything is created, so a refusal leaves nothing behind.
std::string unwritable(const std::string& path, bool exists, const struct stat& st) {
  const std::string dir = folderOf(path);
  struct statvfs fs;
  if (::statvfs(dir.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY))
    return "cannot be written: its folder '" + dir + "' is on a read-only file system";
  if (exists) {
    // A write-protected save file is the player's say, even for root.
    if ((st.st_mode & 0222) == 0) return "cannot be written: the file is read-only (write-protected)";
    if (::access(path.c_str(), W_OK) != 0) return std::string("cannot be written: ") + std::strerror(errno);
  }
  if (::access(dir.c_str(), W_OK | X_OK) != 0)
    return "cannot be written: its folder '" + dir + "' is not writable (" + std::strerror(errno) +
           "), and the store keeps its log files beside it";
  return {};
}

// Exclusive advisory lock on the save file for the life of one store: one
// running game per file.
class FileLock {
 public:
  FileLock() = default;
  explicit FileLock(int fd) : fd_(fd) {}
  FileLock(FileLock&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  FileLock& operator=(FileLock&& o) noexcept {
    if (this != &o) {
      release();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  ~FileLock() { release(); }

  // "" with the lock taken, else the reason.
  static std::string take(const std::string& path, FileLock& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string("cannot open: ") + std::strerror(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int e = errno;
      ::close(fd);
      if (e == EWOULDBLOCK) return "in use";
      return std::string("cannot lock: ") + std::strerror(e);
    }
    out = FileLock(fd);
    return {};
  }

 private:
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
};

void removeWithLogs(const std::string& p) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((p + suffix).c_str());
}

// A kill during creation leaves a temporary file; those of processes that
// are gone are removed.
void removeStaleTemporaries(const std::string& path) {
  const std::string dir = folderOf(path);
  const std::string prefix = std::filesystem::path(path).filename().string() + ".new-";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> stale;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string pid = name.substr(prefix.size());
    if (pid.empty() || pid.size() > 10 || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (::kill(static_cast<pid_t>(std::stol(pid)), 0) != 0 && errno == ESRCH) stale.push_back(dir + "/" + name);
  }
  ::closedir(d);
  for (const std::string& p : stale) removeWithLogs(p);
}

bool syncPath(const std::string& p, int flags) {
  const int fd = ::open(p.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Builds a complete, stamped, empty store under a temporary name and puts it
// at `path`: linked when there is no file yet (a file that appeared meanwhile
// wins), renamed over a blank one. Returns "" or the reason.
std::string createComplete(const std::string& path, bool replaceBlank, const SqliteStoreOptions& o) {
  const std::string temp = path + ".new-" + std::to_string(::getpid());
  removeWithLogs(temp);
  sqlite3* db = nullptr;
  std::string err;
  if (openDb(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, o, &db) != SQLITE_OK) {
    err = "cannot create: " + (db ? errorOf(db) : std::string("out of memory"));
  } else {
    // WAL from the start: it is written into the file's header and stays.
    const std::string stamp = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; BEGIN; ") + kCreateSchema +
                              "; PRAGMA application_id=" + std::to_string(kSaveStoreApplicationId) +
                              "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT";
    err = exec(db, stamp.c_str());
    if (!err.empty()) err = "cannot create the table: " + err;
  }
  // A clean close folds the log into the file and removes it.
  if (sqlite3_close_v2(db) != SQLITE_OK && err.empty()) err = "cannot close the new file";
  if (err.empty() && (fileExists(temp + "-wal") || !syncPath(temp, O_RDONLY))) err = "cannot finish the new file";
  if (err.empty()) {
    if (replaceBlank) {
      if (::rename(temp.c_str(), path.c_str()) != 0)
        err = std::string("cannot put the new file in place: ") + std::strerror(errno);
    } else if (::link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
      // Some file systems have no hard links; a rename is atomic too.
      if (fileExists(path) || ::rename(temp.c_str(), path.c_str()) != 0)
        err = std::string("cannot put the new file in place: ") + std::strerror(errno);
    }
  }
  removeWithLogs(temp);
  if (err.empty()) syncPath(folderOf(path), O_RDONLY | O_DIRECTORY);
  return err;
}

// A rollback journal left by a kill (by an older build, or by another
// program) makes the file unreadable to a read-only connection. A read-write
// connection rolls it back, as SQLite does for any program that opens it.
void recoverHotJournal(const std::string& path, const SqliteStoreOptions& o) {
  struct stat st;
  if (::stat((path + "-journal").c_str(), &st) != 0 || st.st_size == 0) return;
  sqlite3* db = nullptr;
  if (openDb(path, SQLITE_OPEN_READWRITE, o, &db) == SQLITE_OK) {
    sqlite3_busy_timeout(db, o.busyTimeoutMs);
    std::string ignored;
    queryInt(db, "SELECT count(*) FROM sqlite_master", ignored);
  }
  sqlite3_close_v2(db);
}

struct Validation {
  std::string reason;  // "" when the file is ours or blank
  bool blank = false;
};

// Checks an existing file through a read-only connection, so that nothing is
// ever written to a file that turns out to be corrupt or foreign.
Validation validateReadOnly(const std::string& path, const SqliteStoreOptions& o) {
  // A read-only connection to a WAL file creates empty -wal/-shm files; if the
  // file is rejected, remove the ones we made.
  const bool hadWal = fileExists(path + "-wal");
  const bool hadShm = fileExists(path + "-shm");

  Validation v;
  sqlite3* db = nullptr;
  if (openDb(path, SQLITE_OPEN_READONLY, o, &db) != SQLITE_OK) {
    v.reason = "cannot open: " + (db ? errorOf(db) : std::string("out of memory"));
  } else {
    sqlite3_busy_timeout(db, o.busyTimeoutMs);
    std::string err;
    const auto check = queryText(db, "PRAGMA quick_check", err);
    if (!check) {
      v.reason = "not a readable SQLite database: " + err;
    } else if (*check != "ok") {
      v.reason = "corrupt (quick_check: " + excerpt(*check) + ")";
    } else {
      Inspection in = inspect(db, true);
      if (in.content == Content::Foreign) v.reason = in.reason;
      v.blank = in.content == Content::Blank;
    }
  }
  sqlite3_close_v2(db);

  if (!v.reason.empty()) {
    std::error_code ec;
    if (!hadWal && std::filesystem::exists(path + "-wal", ec) && std::filesystem::file_size(path + "-wal", ec) == 0) {
      std::filesystem::remove(path + "-wal", ec);
      if (!hadShm) std::filesystem::remove(path + "-shm", ec);
    }
  }
  return v;
}

// --- the store ---------------------------------------------------------------

class SqliteStore final : public store_detail::CachedStore {
 public:
  SqliteStore(std::string path, sqlite3* db, FileLock lock)
      : CachedStore("'" + path + "'"), db_(db), lock_(std::move(lock)) {}

  ~SqliteStore() override {
    // No implicit commit: pending changes are lost, as in a crash. The lock
    // goes last, once SQLite has let go of the file.
    sqlite3_finalize(upsert_);
    sqlite3_finalize(clear_);
    sqlite3_close_v2(db_);
  }

  // Prepares statements and loads the cache. Returns "" or the reason.
  std::string load() {
    if (sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db_, kClear, -1, SQLITE_PREPARE_PERSISTENT, &clear_, nullptr) != SQLITE_OK) {
      return "cannot prepare statements: " + errorOf(db_);
    }
    Stmt all(db_, kSelectAll);
    if (!all.ok()) return "cannot read the table: " + errorOf(db_);
    int rc;
    while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
      sqlite3_stmt* s = all.get();
      const auto* k = static_cast<const char*>(sqlite3_column_blob(s, 0));
      std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
      const int64_t kind = sqlite3_column_int64(s, 1);
      Value v;
      if (kind == static_cast<int>(Value::Kind::Int)) {
        const int64_t i = sqlite3_column_int64(s, 2);  // clamp a hand-edited value
        v.i = static_cast<int32_t>(
            std::clamp<int64_t>(i, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
      } else if (kind == static_cast<int>(Value::Kind::String)) {
        v.kind = Value::Kind::String;
        const auto* t = static_cast<const char*>(sqlite3_column_blob(s, 3));
        v.s.assign(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(s, 3)));
      } else {  // refused at open already; kept so a bad row can never load as something else
        return "key '" + excerpt(key) + "' has an unknown kind " + std::to_string(kind);
      }
      committed_.emplace(std::move(key), std::move(v));
    }
    if (rc != SQLITE_DONE) return "cannot read the table: " + errorOf(db_);
    return {};
  }

 protected:
  std::string persist(const ValueMap& changes, bool clearFirst) override {
    std::string failure = exec(db_, "BEGIN IMMEDIATE");
    if (!failure.empty()) return "cannot begin a transaction: " + failure;
    if (clearFirst) failure = step(clear_);
    for (auto it = changes.begin(); failure.empty() && it != changes.end(); ++it) {
      const auto& [key, value] = *it;
      sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_int(upsert_, 2, static_cast<int>(value.kind));
      if (value.kind == Value::Kind::Int) {
        sqlite3_bind_int(upsert_, 3, value.i);
        sqlite3_bind_null(upsert_, 4);
      } else {
        sqlite3_bind_null(upsert_, 3);
        sqlite3_bind_text(upsert_, 4, value.s.data(), static_cast<int>(value.s.size()), SQLITE_STATIC);
      }
      failure = step(upsert_);
    }
    if (failure.empty()) failure = exec(db_, "COMMIT");
    if (!failure.empty()) {
      const int code = sqlite3_extended_errcode(db_) & 0xff;
      // A failed COMMIT may leave the transaction open (e.g. SQLITE_BUSY).
      if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
      // Out of space: fold the log into the file and truncate it, which gives
      // back what the log held, so the retry has room.
      if (code == SQLITE_FULL || code == SQLITE_IOERR) exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)");
      return failure;
    }
    return {};
  }

 private:
  std::string step(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    std::string failure = rc == SQLITE_DONE ? std::string() : errorOf(db_);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return failure;
  }

  sqlite3* db_;
  FileLock lock_;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
};

// Sets up the read-write connection: pragmas, schema for a blank file.
// Returns "" or the reason.
std::string prepareConnection(sqlite3* db, int busyTimeoutMs) {
  sqlite3_busy_timeout(db, busyTimeoutMs);
  // Checked again on this connection before anything is written: the file may
  // have been created or replaced since the read-only check.
  if (sqlite3_db_readonly(db, "main") == 1) return "cannot be written: the system opened it read-only";
  Inspection in = inspect(db, false);
  if (in.content == Content::Foreign) return in.reason;
  if (in.content == Content::Ours) {
    // The store's own statements must compile on this schema before anything
    // is written: a constraint calling a function this build lacks fails only
    // here (a read-only connection does not compile the constraints).
    for (const char* sql : {kUpsert, kClear, kSelectAll}) {
      Stmt s(db, sql);
      if (!s.ok())
        return "foreign SQLite database (the store cannot write its table 'kv': " + excerpt(errorOf(db)) + ")";
    }
  }

  std::string err;
  const auto mode = queryText(db, "PRAGMA journal_mode=WAL", err);
  if (!mode) return "cannot switch to WAL: " + err;
  if (*mode != "wal") return "cannot switch to WAL (journal_mode is " + *mode + ")";
  if (err = exec(db, "PRAGMA synchronous=FULL"); !err.empty()) return "cannot set synchronous=FULL: " + err;
  // A small save file keeps a small log: checkpoint often and cut the log back
  // afterwards, so the store never fills a small disk by itself.
  if (err = exec(db, "PRAGMA wal_autocheckpoint=64; PRAGMA journal_size_limit=65536"); !err.empty())
    return "cannot limit the log: " + err;

  if (in.content == Content::Ours && !in.needsStamp) return {};
  // Blank (or ours but unstamped): create/stamp under the write lock, looking
  // again in case another process got there first.
  if (err = exec(db, "BEGIN IMMEDIATE"); !err.empty()) return "cannot begin a transaction: " + err;
  in = inspect(db, false);
  if (in.content == Content::Foreign) {
    exec(db, "ROLLBACK");
    return in.reason;
  }
  if (in.content == Content::Blank) err = exec(db, kCreateSchema);
  if (err.empty() && (in.content == Content::Blank || in.needsStamp)) {
    // Constants of ours, not data: formatting them into the PRAGMA is safe.
    const std::string stamp = "PRAGMA application_id=" + std::to_string(kSaveStoreApplicationId) +
                              "; PRAGMA user_version=" + std::to_string(kSchemaVersion);
    err = exec(db, stamp.c_str());
  }
  if (err.empty()) err = exec(db, "COMMIT");
  if (!err.empty()) {
    if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
    return "cannot create the table: " + err;
  }
  return {};
}

}  // namespace

StoreOpenResult openSqliteStore(const std::string& path) { return openSqliteStore(path, SqliteStoreOptions{}); }

StoreOpenResult openSqliteStore(const std::string& path, const SqliteStoreOptions& options) {
  auto fail = [&](const std::string& reason) {
    return StoreOpenResult{nullptr, "save store '" + path + "': " + reason};
  };
  if (path.empty()) return fail("empty path");

  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) return fail("cannot create directory '" + parent.string() + "': " + ec.message());
  }

  struct stat st;
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return fail(std::string("cannot access: ") + std::strerror(errno));
  if (exists && !S_ISREG(st.st_mode)) return fail("not a regular file");
  if (std::string reason = unwritable(path, exists, st); !reason.empty()) return fail(reason);

  removeStaleTemporaries(path);
  if (!exists) {
    if (std::string reason = createComplete(path, false, options); !reason.empty()) return fail(reason);
  }
  FileLock lock;
  if (std::string reason = FileLock::take(path, lock); !reason.empty()) {
    if (reason == "in use") return fail("the save file '" + path + "' is in use by another running game");
    return fail(reason);
  }
  recoverHotJournal(path, options);
  Validation v = validateReadOnly(path, options);
  if (!v.reason.empty()) return fail(v.reason);
  if (v.blank) {
    // An empty database (a crash of an older build right after creating it):
    // replaced by a complete one, then locked again on the new file.
    if (std::string reason = createComplete(path, true, options); !reason.empty()) return fail(reason);
    if (std::string reason = FileLock::take(path, lock); !reason.empty()) return fail(reason);
  }

  sqlite3* db = nullptr;
  if (openDb(path, SQLITE_OPEN_READWRITE, options, &db) != SQLITE_OK) {
    std::string reason = "cannot open for writing: " + (db ? errorOf(db) : std::string("out of memory"));
    sqlite3_close_v2(db);
    return fail(reason);
  }
  if (std::string reason = prepareConnection(db, options.busyTimeoutMs); !reason.empty()) {
    sqlite3_close_v2(db);
    return fail(reason);
  }
  auto store = std::make_unique<SqliteStore>(path, db, std::move(lock));  // owns db from here
  if (std::string reason = store->load(); !reason.empty()) return fail(reason);
  return StoreOpenResult{std::move(store), {}};
}

}  // namespace eng
