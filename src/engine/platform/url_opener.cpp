/*
 * Hands web addresses to an external opener program and keeps track of the processes it starts.
 * open() checks the address, then records it or spawns the program and adds the child to
 * children_. No call waits for an opener to finish; reapChildren polls the list later and reports
 * failures through the log and onFailure_.
 */
#include "engine/platform/url_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "engine/core/log.h"

extern char** environ;

namespace eng {

namespace {

// Only `s` is lower-cased, so `prefix` must already be lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Log lines must stay one line each, whatever an address holds.
std::string printable(std::string_view s) {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  // Read as unsigned so that bytes from 0x80 up, such as UTF-8 text, pass through unchanged
  // instead of counting as negative control codes. Byte 0x1b comes out as \x1b.
  for (unsigned char c : s) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace


UrlOpener::~UrlOpener() {
  // The log may already be gone at exit; openers still running are left to
  // init, which reaps them once this process has ended.
  reapChildren(true);
}

bool UrlOpener::isWebAddress(std::string_view a) {
  size_t hostAt;
  if (startsWithNoCase(a, "https://"))
    hostAt = 8;
  else if (startsWithNoCase(a, "http://"))
    hostAt = 7;
  else
    return false;
  // The size test comes first, which keeps a[hostAt] within the view when nothing follows the
  // scheme.
  if (a.size() == hostAt || a[hostAt] == '/' || a[hostAt] == '?' || a[hostAt] == '#') return false;
  for (unsigned char c : a)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

bool UrlOpener::open(const std::string& address) {
  // Runs before the address check, so even a refused call collects finished openers.
  reapChildren(false);
  if (!isWebAddress(address)) {
    logWarning("Refused to open address: " + printable(address));
    return false;
  }
  if (recordOnly_) {
    opened_.push_back(address);
    return true;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The opener must not read the terminal the game may be reading.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // argv needs writable character pointers, so both strings are copied into locals that outlive
  // the spawn call.
  std::string prog = program_;
  std::string arg = address;
  char* argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid = 0;
  // The error comes back as the return value, not in errno. Where a failed exec is not reported
  // here, the child exits with status 127 and reapChildren logs it later.
  int rc = posix_spawnp(&pid, prog.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    logError("Could not start the address opener \"" + printable(program_) + "\": " + std::strerror(rc));
    if (onFailure_) onFailure_(address);
    return false;
  }
  children_.push_back({static_cast<int>(pid), program_, address});
  opened_.push_back(address);
  return true;
}

size_t UrlOpener::reap() {
  reapChildren(false);
  return children_.size();
}

// Removes each child that has ended and keeps the rest. With `quiet` set, failures are neither
// logged nor passed to onFailure_.
void UrlOpener::reapChildren(bool quiet) {
  std::erase_if(children_, [&](const Child& c) {
    int status = 0;
    // WNOHANG makes this a poll: 0 means the child is still running, so the game never blocks on a
    // browser.
    pid_t r = waitpid(c.pid, &status, WNOHANG);
    if (r == 0) return false;          // still running
    // An interrupted call keeps the entry for the next pass.
    if (r < 0) return errno != EINTR;  // not ours any more (ECHILD): nothing to reap
    if (!quiet && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      std::string how = WIFEXITED(status) ? "exited with status " + std::to_string(WEXITSTATUS(status))
                                          : "ended by signal " + std::to_string(WTERMSIG(status));
      logWarning("The address opener \"" + printable(c.program) + "\" " + how + " for " + printable(c.address));
      if (onFailure_) onFailure_(c.address);
    }
    return true;
  });
}

}  // namespace eng
