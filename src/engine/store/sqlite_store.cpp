// The SQLite store. One table:
//
//   kv(key TEXT PRIMARY KEY, kind INTEGER (1 int, 2 string), ival INTEGER, sval TEXT)
//
// marked with PRAGMA application_id = kSaveStoreApplicationId and
// user_version = kSchemaVersion. The whole table is read into the cache at
// open; each commit writes the pending changes in one BEGIN IMMEDIATE ...
// COMMIT. Keys and values are only ever bound as parameters.
//
// Opening never writes to a file that is not ours: an existing file is first
// checked through a read-only connection (quick_check, application_id,
// schema); only then is it opened read-write and switched to WAL.

#include <sqlite3.h>
#include <sys/stat.h>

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

std::string hex32(int64_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(static_cast<uint32_t>(v)));
  return buf;
}

// --- what is in a file -------------------------------------------------------

enum class Content { Blank, Ours, Foreign };

struct Inspection {
  Content content = Content::Foreign;
  std::string reason;          // why it is foreign or unreadable
  bool needsStamp = false;     // ours but application_id 0 (to be set)
};

// Read-only look at the database on `db`: writes nothing.
Inspection inspect(sqlite3* db) {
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
  Stmt cols(db, "SELECT name FROM pragma_table_info('kv') ORDER BY cid");
  if (!cols.ok()) {
    r.reason = "not a readable SQLite database: " + errorOf(db);
    return r;
  }
  std::string names;
  int rc;
  while ((rc = sqlite3_step(cols.get())) == SQLITE_ROW) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(cols.get(), 0));
    names += std::string(t ? t : "") + ",";
  }
  if (rc != SQLITE_DONE) {
    r.reason = "not a readable SQLite database: " + errorOf(db);
    return r;
  }
  if (names.empty()) {
    r.reason = "foreign SQLite database (no 'kv' table)";
    return r;
  }
  if (names != "key,kind,ival,sval,") {
    r.reason = "foreign SQLite database (table 'kv' has unexpected columns " +
               names.substr(0, names.size() - 1) + ")";
    return r;
  }
  if (*version > kSchemaVersion) {
    r.reason = "save store written by a newer version (schema " + std::to_string(*version) +
               ", this build knows " + std::to_string(kSchemaVersion) + ")";
    return r;
  }
  r.content = Content::Ours;
  r.needsStamp = *appId == 0 || *version != kSchemaVersion;
  return r;
}

bool fileExists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// Checks an existing file through a read-only connection, so that nothing is
// ever written to a file that turns out to be corrupt or foreign. Returns ""
// when the file is ours (or blank), else the reason.
std::string validateReadOnly(const std::string& path, int busyTimeoutMs) {
  // A read-only connection to a WAL file creates empty -wal/-shm files; if the
  // file is rejected, remove the ones we made.
  const bool hadWal = fileExists(path + "-wal");
  const bool hadShm = fileExists(path + "-shm");

  std::string reason;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    reason = "cannot open: " + (db ? errorOf(db) : std::string("out of memory"));
  } else {
    sqlite3_busy_timeout(db, busyTimeoutMs);
    std::string err;
    const auto check = queryText(db, "PRAGMA quick_check", err);
    if (!check) {
      reason = "not a readable SQLite database: " + err;
    } else if (*check != "ok") {
      std::string detail = *check;
      std::replace(detail.begin(), detail.end(), '\n', ' ');
      reason = "corrupt (quick_check: " + detail + ")";
    } else {
      Inspection in = inspect(db);
      if (in.content == Content::Foreign) reason = in.reason;
    }
  }
  sqlite3_close_v2(db);

  if (!reason.empty()) {
    std::error_code ec;
    if (!hadWal && std::filesystem::exists(path + "-wal", ec) &&
        std::filesystem::file_size(path + "-wal", ec) == 0) {
      std::filesystem::remove(path + "-wal", ec);
      if (!hadShm) std::filesystem::remove(path + "-shm", ec);
    }
  }
  return reason;
}

// --- the store ---------------------------------------------------------------

class SqliteStore final : public store_detail::CachedStore {
 public:
  SqliteStore(std::string path, sqlite3* db) : CachedStore("'" + path + "'"), db_(db) {}

  ~SqliteStore() override {
    // No implicit commit: pending changes are lost, as in a crash.
    sqlite3_finalize(upsert_);
    sqlite3_finalize(clear_);
    sqlite3_close_v2(db_);
  }

  // Prepares statements and loads the cache. Returns "" or the reason.
  std::string load() {
    if (sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db_, "DELETE FROM kv", -1, SQLITE_PREPARE_PERSISTENT, &clear_, nullptr) != SQLITE_OK) {
      return "cannot prepare statements: " + errorOf(db_);
    }
    Stmt all(db_, "SELECT key, kind, ival, sval FROM kv");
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
        v.i = static_cast<int32_t>(std::clamp<int64_t>(i, std::numeric_limits<int32_t>::min(),
                                                       std::numeric_limits<int32_t>::max()));
      } else if (kind == static_cast<int>(Value::Kind::String)) {
        v.kind = Value::Kind::String;
        const auto* t = static_cast<const char*>(sqlite3_column_blob(s, 3));
        v.s.assign(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(s, 3)));
      } else {
        return "key '" + key + "' has an unknown kind " + std::to_string(kind);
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
      // A failed COMMIT may leave the transaction open (e.g. SQLITE_BUSY).
      if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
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
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
};

// Sets up the read-write connection: pragmas, schema for a blank file.
// Returns "" or the reason.
std::string prepareConnection(sqlite3* db, int busyTimeoutMs) {
  sqlite3_busy_timeout(db, busyTimeoutMs);
  // Checked again on this connection before anything is written: the file may
  // have been created or replaced since the read-only check.
  Inspection in = inspect(db);
  if (in.content == Content::Foreign) return in.reason;

  std::string err;
  const auto mode = queryText(db, "PRAGMA journal_mode=WAL", err);
  if (!mode) return "cannot switch to WAL: " + err;
  if (*mode != "wal") return "cannot switch to WAL (journal_mode is " + *mode + ")";
  if (err = exec(db, "PRAGMA synchronous=FULL"); !err.empty()) return "cannot set synchronous=FULL: " + err;

  if (in.content == Content::Ours && !in.needsStamp) return {};
  // Blank (or ours but unstamped): create/stamp under the write lock, looking
  // again in case another process got there first.
  if (err = exec(db, "BEGIN IMMEDIATE"); !err.empty()) return "cannot begin a transaction: " + err;
  in = inspect(db);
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
  if (exists) {
    if (std::string reason = validateReadOnly(path, options.busyTimeoutMs); !reason.empty()) return fail(reason);
  }

  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE);
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    std::string reason = "cannot open for writing: " + (db ? errorOf(db) : std::string("out of memory"));
    sqlite3_close_v2(db);
    return fail(reason);
  }
  if (std::string reason = prepareConnection(db, options.busyTimeoutMs); !reason.empty()) {
    sqlite3_close_v2(db);
    return fail(reason);
  }
  auto store = std::make_unique<SqliteStore>(path, db);  // owns db from here
  if (std::string reason = store->load(); !reason.empty()) return fail(reason);
  return StoreOpenResult{std::move(store), {}};
}

}  // namespace eng
