// Save files as the game opens them: each input is written as the store file
// and opened with eng::openSqliteStore, as the app does at start. A refused
// file must come with a reason and be left byte for byte as it was, with
// nothing created beside it. An accepted file is read through, written, saved
// and opened again, and must then hold what was saved.
#include <filesystem>
#include <string>

#include "engine/store/save_store.h"
#include "fuzz_support.h"

namespace fs = std::filesystem;

namespace {

std::string folderListing(const fs::path& dir) {
  std::string out;
  for (const auto& e : fs::directory_iterator(dir)) out += e.path().filename().string() + " ";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Runtime store errors (a commit that fails on a strange file) are results
  // here, not noise for the fuzzer's output.
  eng::setStoreErrorSink([](const std::string&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path dir = fuzz::folder() / "store";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  const fs::path file = dir / "save.db";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzz::writeFile(file, data, size);

  eng::StoreOpenResult r = eng::openSqliteStore(file.string());
  if (!r.store) {
    fuzz::check(!r.error.empty(), "a refused store file says why");
    fuzz::check(fuzz::readFile(file) == bytes, "a refused store file is left byte for byte as it was: " + r.error);
    fuzz::check(folderListing(dir) == "save.db ", "nothing is left beside a refused store file: " + folderListing(dir));
    return 0;
  }
  eng::SaveStore& s = *r.store;
  for (const std::string& k : s.keys()) {
    if (s.holdsString(k))
      (void)s.getString(k);
    else
      (void)s.addInt(k, 1);
  }
  s.setInt("FuzzCount", 7);
  s.setString("FuzzName", "fuzz");
  s.commitFrame();
  s.save();
  const bool saved = s.stats().pendingKeys == 0;
  r.store.reset();

  eng::StoreOpenResult again = eng::openSqliteStore(file.string());
  fuzz::check(again.store != nullptr, "a store file the game saved opens again: " + again.error);
  if (saved)
    fuzz::check(again.store->getInt("FuzzCount") == 7 && again.store->getString("FuzzName") == "fuzz",
                "what was saved is read back");
  return 0;
}
