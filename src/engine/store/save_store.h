#pragma once
// The persistent key-value store of the game: int32 values and strings under
// flat keys. A key holds one type; reading it as the other type reads the
// default (0 or ""). Main thread only.
//
// Writes are buffered in memory and become durable at the end of the frame in
// which they were made (`commitFrame`, called by the engine's frame loop) or
// at once through `save`.
//
// Destroying a store does NOT commit: changes not yet committed are lost, as
// in a crash. A clean shutdown calls `save()` (or `commitFrame()`) first.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// What a store has done so far (tests and diagnostics).
struct SaveStoreStats {
  uint64_t transactions = 0;    // write transactions begun (one per commit with changes)
  uint64_t failedCommits = 0;   // of those, how many failed (their changes stay pending)
  std::size_t pendingKeys = 0;  // keys changed and not yet committed
  std::string lastFailure;      // why the last commit failed; empty once one succeeds
};

class SaveStore {
 public:
  virtual ~SaveStore() = default;

  virtual int32_t getInt(const std::string& key) const = 0;
  virtual void setInt(const std::string& key, int32_t value) = 0;
  virtual std::string getString(const std::string& key) const = 0;
  virtual void setString(const std::string& key, const std::string& value) = 0;
  virtual bool hasKey(const std::string& key) const = 0;
  // Whether `key` holds a string (an empty one included), for tools that
  // show a value as what it was stored as.
  virtual bool holdsString(const std::string& key) const = 0;
  // Makes every change so far durable now. A failure is always reported (a
  // quit must not lose progress silently); `stats().pendingKeys` then says
  // what is still unsaved.
  virtual void save() = 0;

  // Adds `delta` to an int key, saturating at the int32 limits instead of
  // overflowing. Returns the stored result.
  int32_t addInt(const std::string& key, int32_t delta);

  // --- engine side ---
  // Commits the changes of the frame that just ended in one transaction; a
  // frame without changes starts no transaction (writing back the value a key
  // already has is no change).
  virtual void commitFrame() = 0;
  // Drops changes not yet committed (a crash loses them).
  virtual void discardPending() = 0;
  // Deletes every key (tests and the scenario runner only; the game never
  // deletes a key). Drops pending changes too and is committed at once.
  virtual void clearAll() = 0;
  // Every key, sorted, for diagnostics.
  virtual std::vector<std::string> keys() const = 0;
  virtual SaveStoreStats stats() const = 0;
};

// Store kept in memory only; same semantics, nothing survives the process.
std::unique_ptr<SaveStore> makeMemoryStore();

struct StoreOpenResult {
  std::unique_ptr<SaveStore> store;  // null when the file could not be used
  std::string error;                 // names the file and what is wrong
};

// Opens (or creates) the SQLite store file at `path`. A corrupt, foreign or
// unreadable file is never replaced: the result carries an error and the file
// is left byte for byte as it was (every check, rows included, runs on a
// read-only connection before anything is written).
//
// The file is a SQLite database in WAL mode with synchronous=FULL, marked with
// `kSaveStoreApplicationId`; a file with another non-zero application_id, or
// without the store's table, is foreign. Parent directories are created. A new
// file is built under a temporary name and linked into place complete, so a
// kill during creation leaves either no file or a whole one.
//
// Refused at open: a file, folder or mount that cannot be written, and a file
// that another running game has open (one game per save file: reads are
// served from a cache loaded at open, so a second writer would lose updates).
// Other processes that touch the file through SQLite only make the store
// wait, up to the busy timeout. A failed commit is reported to the error sink
// and its changes stay pending for the next commit; when it failed for space
// the write-ahead log is checkpointed and truncated to give the space back.
StoreOpenResult openSqliteStore(const std::string& path);

struct SqliteStoreOptions {
  int busyTimeoutMs = 5000;  // how long to wait for another process's lock
  std::string vfs = {};      // SQLite VFS by name (tests); empty: the default
};
StoreOpenResult openSqliteStore(const std::string& path, const SqliteStoreOptions& options);

// PRAGMA application_id of a store file ("TWMD").
inline constexpr int32_t kSaveStoreApplicationId = 0x54574D44;

// Where runtime store errors go (a failed commit, ...). Defaults to stderr; an
// empty function restores the default. Open errors are returned in
// StoreOpenResult::error instead.
void setStoreErrorSink(std::function<void(const std::string&)> sink);

// The default store location: $GAME_SAVE_PATH, else
// $XDG_DATA_HOME/twinmode/save.db, else ~/.local/share/twinmode/save.db.
std::string defaultStorePath();

// int32 saturating addition: the game's counters never wrap.
int32_t saturatingAdd(int32_t a, int32_t b);

}  // namespace eng
