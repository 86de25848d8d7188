#pragma once
// What the fuzz targets share: a private folder per fuzzing process (inputs
// become files there, as the game reads files), and the check that stops the
// run on a broken promise. A finding is a crash, a sanitizer report, a leak,
// a hang or a `fuzzCheck` that failed; a refused input is an expected result.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

// Made at first use under $TMPDIR (or /tmp), removed when the process exits
// normally; a crashed run leaves it for a look.
inline const std::filesystem::path& folder() {
  static const std::filesystem::path dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/game_fuzz_XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      std::perror("game fuzz: mkdtemp");
      std::abort();
    }
    std::filesystem::path p(pattern);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder(), ec);
    });
    return p;
  }();
  return dir;
}

inline void writeFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::fprintf(stderr, "game fuzz: cannot write %s\n", file.c_str());
    std::abort();
  }
}

inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A promise of the code under test that the input broke: report and stop,
// so libFuzzer keeps the input as a crash.
inline void check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "game fuzz: broken promise: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz
