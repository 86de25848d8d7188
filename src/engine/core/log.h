#pragma once
// The diagnostic log. Game code writes its fixed lines through `logInfo`;
// tests and the scenario runner read what was written back.

#include <compare>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

// Names one reported fault (engine/core/report.h): what went wrong and, when
// it is about one object or component, that thing's handle generation.
struct OnceKey {
  std::string what = {};  // empty: no key
  uint32_t about = 0;     // 0: not about one thing
  auto operator<=>(const OnceKey&) const = default;
};

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  void write(LogLevel level, std::string text);
  const std::vector<LogLine>& lines() const { return lines_; }
  void clear() { lines_.clear(); }
  // Counts lines whose text equals `text` exactly.
  int count(const std::string& text) const;
  // Called for every line as it is written (the runner's --log prints them).
  void setEcho(std::function<void(const LogLine&)> echo) { echo_ = std::move(echo); }

  // The once keys of engine/core/report.h. `clear` keeps them: forgetting
  // the lines does not make an old fault news again.
  bool firstReport(const OnceKey& key) { return reported_.insert(key).second; }
  bool anyReported() const { return !reported_.empty(); }
  void forgetReport(const OnceKey& key) { reported_.erase(key); }

 private:
  std::vector<LogLine> lines_;
  std::set<OnceKey> reported_;
  std::function<void(const LogLine&)> echo_;
};

// The current runtime's log (engine/runtime.h).
Log& log();
inline void logInfo(std::string text) { log().write(LogLevel::Info, std::move(text)); }
inline void logWarning(std::string text) { log().write(LogLevel::Warning, std::move(text)); }
inline void logError(std::string text) { log().write(LogLevel::Error, std::move(text)); }

}  // namespace eng
