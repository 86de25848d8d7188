/*
 * Wraps the files SQLite opens so that calls which change the disk first consult one shared State,
 * and then go on to the default VFS. Opening a file records its starting bytes, a successful sync
 * replaces that record, and a delete marks the file as absent; restore writes the record back to
 * disk. install has to run before a connection asks for the VFS by name, and restore belongs after
 * the connections are closed, because it rewrites the files behind SQLite's back. State has no
 * lock, so it must not be used from two threads at once.
 */
#include "power_loss_vfs.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <optional>

namespace power_loss {

namespace {

struct State {
  sqlite3_vfs* base = nullptr;
  bool off = false;
  uint64_t writes = 0;
  // An absolute value of the writes counter, not the number of writes left.
  uint64_t lossAt = 0;  // 0: none
  // Synced bytes per file path; a file opened but never synced has none yet
  // (it comes back as it was when first opened).
  std::map<std::string, std::optional<std::string>> synced;
};
State& st() {
  static State s;
  return s;
}

// A missing file gives an empty string, just like an empty one. Callers that must tell them apart
// have to probe first, as vOpen does.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// SQLite hands out raw memory of szOsFile bytes for this, so the path is constructed and destroyed
// by hand. The real file object is allocated separately because its size is known only at run
// time.
struct File {
  sqlite3_file base;  // must come first
  sqlite3_file* real;
  std::string path;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

// Counts first and checks second, so the write that reaches lossAt is itself lost: with lossAt at
// 13, writes 11 and 12 get through and number 13 turns the power off.
void countWrite() {
  State& s = st();
  ++s.writes;
  if (s.lossAt && s.writes >= s.lossAt) s.off = true;
}

// Works with the power off too, so connections can still be closed before restore. The wrapper's
// memory is released whatever the inner close returns.
int xClose(sqlite3_file* f) {
  File* p = reinterpret_cast<File*>(f);
  int rc = p->real->pMethods ? p->real->pMethods->xClose(p->real) : SQLITE_OK;
  sqlite3_free(p->real);
  using S = std::string;
  p->path.~S();
  return rc;
}
// Reads go on after a power loss, since they change nothing on disk.
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
  return real(f)->pMethods->xRead(real(f), buf, n, off);
}
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
  // Once the power is off, writes are not counted, so the counter stays at the write that met the
  // loss.
  if (st().off) return SQLITE_IOERR_WRITE;
  countWrite();
  if (st().off) return SQLITE_IOERR_WRITE;  // the plug went during this write
  return real(f)->pMethods->xWrite(real(f), buf, n, off);
}
// Blocked when the power is off but not counted: loss points are numbered by writes alone.
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  if (st().off) return SQLITE_IOERR_TRUNCATE;
  return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags) {
  if (st().off) return SQLITE_IOERR_FSYNC;
  int rc = real(f)->pMethods->xSync(real(f), flags);
  if (rc == SQLITE_OK) {
    File* p = reinterpret_cast<File*>(f);
    // The whole file is read back by path, so the record holds all that was written to it before
    // this sync. A failed sync leaves the old record in place.
    st().synced[p->path] = readAll(p->path);
  }
  return rc;
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) {
  // Claim nothing that would let SQLite skip a sync.
  return real(f)->pMethods->xDeviceCharacteristics(real(f)) &
         ~(SQLITE_IOCAP_POWERSAFE_OVERWRITE | SQLITE_IOCAP_SEQUENTIAL | SQLITE_IOCAP_SAFE_APPEND);
}
// The shared WAL index is passed through and not recorded: SQLite can rebuild it from the log, so
// it holds nothing that must survive.
int xShmMap(sqlite3_file* f, int pg, int sz, int extend, void volatile** out) {
  return real(f)->pMethods->xShmMap(real(f), pg, sz, extend, out);
}
int xShmLock(sqlite3_file* f, int off, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), off, n, flags); }
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }

// Version 2 has the shared memory calls that WAL needs but no memory mapping, hence the two null
// entries at the end.
const sqlite3_io_methods kMethods = {
    2,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    nullptr,
    nullptr,
};

int vOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  File* p = reinterpret_cast<File*>(f);
  // SQLite calls xClose after a failed open if pMethods is set. It stays null until the File is
  // complete, so a half-built one is not closed.
  p->base.pMethods = nullptr;
  p->real = static_cast<sqlite3_file*>(sqlite3_malloc(st().base->szOsFile));
  if (!p->real) return SQLITE_NOMEM;
  std::memset(p->real, 0, static_cast<size_t>(st().base->szOsFile));
  int rc = st().base->xOpen(st().base, name, p->real, flags, outFlags);
  if (rc != SQLITE_OK) {
    sqlite3_free(p->real);
    return rc;
  }
  new (&p->path) std::string(name ? name : "");
  // A file seen for the first time keeps what it holds now as its synced state
  // (it was on the disk before this connection).
  if (!p->path.empty() && !st().synced.count(p->path)) {
    std::ifstream probe(p->path, std::ios::binary);
    st().synced[p->path] = probe ? std::optional<std::string>(readAll(p->path)) : std::nullopt;
  }
  p->base.pMethods = &kMethods;
  return SQLITE_OK;
}
int vDelete(sqlite3_vfs*, const char* name, int syncDir) {
  if (st().off) return SQLITE_IOERR_DELETE;
  int rc = st().base->xDelete(st().base, name, syncDir);
  // Counts as durable at once, whatever syncDir says.
  if (rc == SQLITE_OK) st().synced[name] = std::nullopt;  // gone for good
  return rc;
}
int vAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return st().base->xAccess(st().base, name, flags, out);
}
int vFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return st().base->xFullPathname(st().base, name, n, out);
}
int vRandomness(sqlite3_vfs*, int n, char* out) { return st().base->xRandomness(st().base, n, out); }
int vSleep(sqlite3_vfs*, int us) { return st().base->xSleep(st().base, us); }
int vCurrentTime(sqlite3_vfs*, double* t) { return st().base->xCurrentTime(st().base, t); }
int vGetLastError(sqlite3_vfs*, int n, char* out) { return st().base->xGetLastError(st().base, n, out); }
int vCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return st().base->xCurrentTimeInt64(st().base, t); }

}  // namespace

void install(const char* name) {
  // Static because SQLite keeps the pointer after registration.
  static sqlite3_vfs vfs;
  // A set base marks the VFS as installed, so a second call does nothing, even with another name.
  if (st().base) return;
  st().base = sqlite3_vfs_find(nullptr);
  vfs = *st().base;
  vfs.iVersion = 2;
  vfs.szOsFile = sizeof(File);
  // Only the pointer is kept, so the name must live as long as the VFS is registered.
  vfs.zName = name;
  vfs.pNext = nullptr;
  vfs.pAppData = nullptr;
  vfs.xOpen = vOpen;
  vfs.xDelete = vDelete;
  vfs.xAccess = vAccess;
  vfs.xFullPathname = vFullPathname;
  vfs.xDlOpen = nullptr;
  vfs.xDlError = nullptr;
  vfs.xDlSym = nullptr;
  vfs.xDlClose = nullptr;
  vfs.xRandomness = vRandomness;
  vfs.xSleep = vSleep;
  vfs.xCurrentTime = vCurrentTime;
  vfs.xGetLastError = vGetLastError;
  vfs.xCurrentTimeInt64 = vCurrentTimeInt64;
  sqlite3_vfs_register(&vfs, 0);
}

void powerLoss() { st().off = true; }
// Turns a relative count into an absolute one: 3 more writes at a count of 10 gives 13. Passing 0
// cancels a planned loss but does not bring the power back.
void powerLossAfterWrites(uint64_t writes) { st().lossAt = writes ? st().writes + writes : 0; }
bool powerIsOff() { return st().off; }
uint64_t writesSoFar() { return st().writes; }

void restore() {
  State& s = st();
  // Files are rewritten whole and cut to the recorded length, so unsynced growth disappears along
  // with unsynced changes.
  for (auto& [path, bytes] : s.synced) {
    if (!bytes) {
      std::remove(path.c_str());
      continue;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
  }
  // With the record empty, the next open takes the restored content as its starting point. The VFS
  // itself stays registered.
  s.synced.clear();
  s.off = false;
  s.writes = 0;
  s.lossAt = 0;
}

}  // namespace power_loss
