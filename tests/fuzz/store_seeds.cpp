// Writes the store seeds of the fuzz run into a folder: save files made by
// the store itself, so the seeds follow its format as it changes.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/store/save_store.h"

namespace {

bool make(const std::filesystem::path& file, int ints, int strings) {
  std::filesystem::remove(file);
  eng::StoreOpenResult r = eng::openSqliteStore(file.string());
  if (!r.store) {
    std::fprintf(stderr, "store_seeds: %s\n", r.error.c_str());
    return false;
  }
  for (int i = 0; i < ints; ++i) r.store->setInt("Int" + std::to_string(i), i * 37 - 5);
  for (int i = 0; i < strings; ++i) r.store->setString("Str" + std::to_string(i), std::string(i % 7 + 1, 'a' + i % 26));
  r.store->save();
  return r.store->stats().pendingKeys == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: store_seeds FOLDER\n");
    return 2;
  }
  const std::filesystem::path dir(argv[1]);
  std::filesystem::create_directories(dir);
  const bool ok = make(dir / "empty.db", 0, 0) && make(dir / "few.db", 3, 2) && make(dir / "game.db", 20, 10);
  return ok ? 0 : 1;
}
