/*
 * Looks up one setting by key, first in an environment variable and then in a text file of "key =
 * value" lines. The file is opened and read again on each lookup that reaches it; nothing is
 * cached.
 */
#include "engine/platform/build_settings.h"

#include <cstdlib>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/report.h"

namespace eng {

namespace {
// Strips the carriage return too, so files with Windows line endings give clean values. Inner
// spaces stay.
std::string trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}
}  // namespace

std::string defaultSettingsFile() { return std::string(GAME_DATA_DIR) + "/settings.cfg"; }

std::string readBuildSetting(const std::string& file, const std::string& key, const std::string& overrideVariable,
                             const std::string& module) {
  // A non-empty override is returned untrimmed, and the file is not even opened.
  if (!overrideVariable.empty())
    if (const char* v = std::getenv(overrideVariable.c_str()); v && *v) return v;
  std::ifstream in(file);
  if (!in) {
    report({.module = module, .message = "cannot read the settings file " + file + " for \"" + key + "\""});
    return "";
  }
  std::string line, found;
  for (int n = 1; std::getline(in, line); ++n) {
    const std::string t = trimmed(line);
    if (t.empty() || t[0] == '#') continue;
    // Splits at the first '=', so a value may contain more of them: "k = a=b" gives "a=b".
    const size_t eq = t.find('=');
    if (eq == std::string::npos) {
      report({.level = LogLevel::Warning,
              .place = file + ":" + std::to_string(n),
              .message = "expected \"key = value\"; line skipped"});
      continue;
    }
    // Later lines overwrite earlier ones, even with nothing: "k = a" followed by "k =" ends up
    // empty and is reported as missing.
    if (trimmed(t.substr(0, eq)) == key) found = trimmed(t.substr(eq + 1));
  }
  if (found.empty()) report({.module = module, .message = file + " has no \"" + key + "\" value"});
  return found;
}

}  // namespace eng
