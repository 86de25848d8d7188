/*
 * Holds the parts of the save store that do not depend on how it keeps its data: the error sink,
 * saturating addition and the choice of the default path. Errors go to the installed sink, or to
 * stderr when there is none. The path comes from the environment first, then from the user's
 * password entry.
 */
#include "engine/store/save_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <limits>
#include <mutex>

#include "engine/store/store_cache.h"

namespace eng {

namespace {

// Created on first use, so it is ready even for calls made from static constructors.
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}

std::function<void(const std::string&)>& sink() {
  static std::function<void(const std::string&)> s;
  return s;
}

// A set, non-empty environment variable, else nullptr.
const char* env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

}  // namespace

void setStoreErrorSink(std::function<void(const std::string&)> s) {
  std::lock_guard lock(sinkMutex());
  sink() = std::move(s);
}

namespace store_detail {
void reportError(const std::string& message) {
  std::function<void(const std::string&)> s;
  {
    std::lock_guard lock(sinkMutex());
    // Copied so that the sink runs with the mutex released; a sink that itself installs another
    // sink or reports an error would otherwise deadlock.
    s = sink();
  }
  if (s) {
    s(message);
  } else {
    std::cerr << message << std::endl;
  }
}
}  // namespace store_detail

// The maximum 2147483647 plus 1 stays 2147483647, and the minimum minus 1 stays the minimum.
int32_t saturatingAdd(int32_t a, int32_t b) {
  const int64_t sum = int64_t{a} + int64_t{b};  // cannot overflow in 64 bits
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

int32_t SaveStore::addInt(const std::string& key, int32_t delta) {
  // A key not yet stored reads as 0, so adding 5 stores 5.
  const int32_t result = saturatingAdd(getInt(key), delta);
  setInt(key, result);
  return result;
}

std::string defaultStorePath() {
  if (const char* p = env("GAME_SAVE_PATH")) return p;
  // The XDG base directory rules say a relative $XDG_DATA_HOME is invalid and to be ignored.
  if (const char* x = env("XDG_DATA_HOME"); x && x[0] == '/') {
    return std::string(x) + "/twinmode/save.db";
  }
  std::string home;
  if (const char* h = env("HOME")) {
    home = h;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) {
    home = pw->pw_dir;
  } else {
    // With no home directory to be found, the path becomes relative to the working directory.
    home = ".";
  }
  return home + "/.local/share/twinmode/save.db";
}

}  // namespace eng
