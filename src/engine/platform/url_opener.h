#pragma once
// Opening web addresses in the user's browser.
//
// Only http:// and https:// addresses (scheme in any case) with a host and
// no spaces or control characters are accepted; anything else is refused
// with the log line "Refused to open address: <address>" (control
// characters shown escaped) and not recorded. An accepted address is handed
// to the opener program as its one argument, started directly (no shell, so
// nothing in the address is ever interpreted), with standard input from
// /dev/null. In record-only mode (tests, headless runs) nothing is started.
// `openedUrls()` lists the addresses handed over (or, record-only, that would
// have been), in order.
//
// Openers that have exited are reaped at each later `openUrl`, on
// `reapUrlOpeners()` and at process exit; one that exited with a failure is
// logged then. A program that cannot be started is logged as an error and the
// call returns false. Main thread only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class UrlOpener {
 public:
  UrlOpener() = default;
  UrlOpener(const UrlOpener&) = delete;
  UrlOpener& operator=(const UrlOpener&) = delete;
  ~UrlOpener();

  // Whether `address` passes the checks above.
  static bool isWebAddress(std::string_view address);

  // True when the address was accepted and handed over (or recorded).
  bool open(const std::string& address);

  // A program name looked up in PATH, or a path; default "xdg-open".
  void setProgram(std::string program) { program_ = std::move(program); }
  const std::string& program() const { return program_; }
  void setRecordOnly(bool on) { recordOnly_ = on; }
  bool recordOnly() const { return recordOnly_; }

  const std::vector<std::string>& opened() const { return opened_; }
  void clearOpened() { opened_.clear(); }

  // Reaps openers that have exited; returns how many are still running.
  size_t reap();

  // Called with the address when its opener cannot be started or exits with
  // a failure (after the log line), so a front end can tell the player where
  // to go instead. Empty: nothing but the log line.
  void setOnFailure(std::function<void(const std::string& address)> f) { onFailure_ = std::move(f); }

 private:
  struct Child {
    int pid;
    std::string program;
    std::string address;
  };
  void reapChildren(bool quiet);

  std::string program_ = "xdg-open";
  bool recordOnly_ = false;
  std::function<void(const std::string&)> onFailure_;
  std::vector<std::string> opened_;
  std::vector<Child> children_;
};

// The current runtime's opener (engine/runtime.h).
UrlOpener& urlOpener();

inline bool openUrl(const std::string& address) { return urlOpener().open(address); }
inline void setUrlOpener(std::string program) { urlOpener().setProgram(std::move(program)); }
inline void setUrlRecordOnly(bool on) { urlOpener().setRecordOnly(on); }
inline const std::vector<std::string>& openedUrls() { return urlOpener().opened(); }
inline void clearOpenedUrls() { urlOpener().clearOpened(); }
inline size_t reapUrlOpeners() { return urlOpener().reap(); }

}  // namespace eng
