#pragma once
// A SQLite VFS for tests that can pull the plug: it passes everything to the
// default VFS and remembers, per file, what the file held at its last sync.
// `powerLoss()` makes every later write, sync, truncate and delete a failing
// no-op (the machine is off), and `restore()` then puts each file back to its
// last synced bytes, as a disk would hold them after the power came back:
// every write not yet synced is dropped.

#include <cstdint>
#include <string>

namespace power_loss {

// Registers the VFS under `name` once (not as the default).
void install(const char* name);

// Pulls the plug now, or once `writes` more writes have been passed on
// (0: never by count).
void powerLoss();
void powerLossAfterWrites(uint64_t writes);
bool powerIsOff();

// After the store's connection is gone: files back to their synced bytes, the
// plug back in, and every record forgotten.
void restore();

// Writes passed on since the last `restore` (to pick loss points).
uint64_t writesSoFar();

}  // namespace power_loss
