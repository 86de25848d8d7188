#include "app/runner.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/platform/url_opener.h"

namespace app {

namespace {

// Writes straight to a file descriptor: a child's output reaches the parent
// line by line, even when the child dies half-way.
class FdBuf : public std::streambuf {
 public:
  explicit FdBuf(int fd) : fd_(fd) {}

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return 0;
    char ch = static_cast<char>(c);
    return writeAll(&ch, 1) ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override { return writeAll(s, n) ? n : 0; }

 private:
  bool writeAll(const char* s, std::streamsize n) {
    while (n > 0) {
      ssize_t w = ::write(fd_, s, static_cast<size_t>(n));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      s += w;
      n -= w;
    }
    return true;
  }
  int fd_;
};

enum class FileOutcome { Passed, Failed, NotStarted };

FileOutcome runOne(const std::string& text, const std::string& name, const SessionOptions& options, std::ostream& out,
                   const std::function<void(Session&)>& atEnd = {});

// Runs one file in a child process; its output is copied to `out`.
FileOutcome runIsolated(const std::string& text, const std::string& name, const SessionOptions& options,
                        std::ostream& out) {
  int fds[2];
  if (pipe(fds) != 0) {
    out << name << ": cannot start a process for it: " << std::strerror(errno) << "\n";
    return FileOutcome::Failed;
  }
  out.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    out << name << ": cannot start a process for it: " << std::strerror(errno) << "\n";
    return FileOutcome::Failed;
  }
  if (pid == 0) {
    close(fds[0]);
    FdBuf buf(fds[1]);
    std::ostream childOut(&buf);
    FileOutcome r = runOne(text, name, options, childOut);
    childOut.flush();
    close(fds[1]);
    // Skip the exit handlers: what they would tear down belongs to the parent.
    _exit(r == FileOutcome::Passed ? 0 : r == FileOutcome::Failed ? 1 : 2);
  }
  close(fds[1]);
  char chunk[4096];
  while (true) {
    ssize_t n = ::read(fds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.write(chunk, n);
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status))
    return WEXITSTATUS(status) == 0   ? FileOutcome::Passed
           : WEXITSTATUS(status) == 2 ? FileOutcome::NotStarted
                                      : FileOutcome::Failed;
  if (WIFSIGNALED(status))
    out << name << ": the run ended by signal " << WTERMSIG(status) << " (" << strsignal(WTERMSIG(status)) << ")\n";
  return FileOutcome::Failed;
}

// A lone file runs in this process: a child costs a fork, copies of the
// pages both sides touch and a second exit, about a millisecond of a short
// run. The child's crash report stays. While the file runs, a fatal signal
// writes the line the parent of a crashed child would print, and the closing
// line, straight to standard output (both made before the run starts; the
// run's own output goes there unbuffered, as a child's does) and ends the
// process with the failing exit code. AddressSanitizer's builds keep the
// child: its own handler reports a bad access with its trace.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRunLoneFileHere = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRunLoneFileHere = false;
#else
constexpr bool kRunLoneFileHere = true;
#endif
#else
constexpr bool kRunLoneFileHere = true;
#endif

constexpr int kFatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
constexpr size_t kFatalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
// Read by the handler only; written before the handlers go in.
std::string crashReports[kFatalCount];
// A stack overflow still gets its report.
alignas(16) char crashStack[1 << 16];

extern "C" void reportFatalSignal(int sig) {
  for (size_t i = 0; i < kFatalCount; ++i) {
    if (kFatalSignals[i] != sig) continue;
    const char* s = crashReports[i].data();
    size_t n = crashReports[i].size();
    while (n > 0) {
      const ssize_t w = ::write(STDOUT_FILENO, s, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      s += w;
      n -= static_cast<size_t>(w);
    }
  }
  _exit(1);
}

// Installs the report for one run and puts the previous handlers back.
class CrashReport {
 public:
  explicit CrashReport(const std::string& name) {
    for (size_t i = 0; i < kFatalCount; ++i)
      crashReports[i] = name + ": the run ended by signal " + std::to_string(kFatalSignals[i]) + " (" +
                        strsignal(kFatalSignals[i]) + ")\n0 passed, 1 failed\n";
    stack_t ss{};
    ss.ss_sp = crashStack;
    ss.ss_size = sizeof crashStack;
    stackSet_ = sigaltstack(&ss, &oldStack_) == 0;
    struct sigaction sa {};
    sa.sa_handler = reportFatalSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_ONSTACK;
    for (size_t i = 0; i < kFatalCount; ++i) sigaction(kFatalSignals[i], &sa, &old_[i]);
  }
  ~CrashReport() {
    for (size_t i = 0; i < kFatalCount; ++i) sigaction(kFatalSignals[i], &old_[i], nullptr);
    if (stackSet_) sigaltstack(&oldStack_, nullptr);
  }
  CrashReport(const CrashReport&) = delete;
  CrashReport& operator=(const CrashReport&) = delete;

 private:
  struct sigaction old_[kFatalCount];
  stack_t oldStack_{};
  bool stackSet_ = false;
};

FileOutcome runHere(const std::string& text, const std::string& name, const SessionOptions& options,
                    std::ostream& out) {
  out.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  CrashReport report(name);
  FdBuf buf(STDOUT_FILENO);
  std::ostream direct(&buf);
  const FileOutcome r = runOne(text, name, options, direct);
  direct.flush();
  return r;
}

bool readFile(const std::string& path, std::string& out) {
  // A folder opens as a stream that reads nothing: it would pass as an empty scenario.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return !in.bad();
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace

namespace {

FileOutcome runOne(const std::string& text, const std::string& name, const SessionOptions& options, std::ostream& out,
                   const std::function<void(Session&)>& atEnd) {
  Session s(options, out);
  if (!s.started()) {
    out << name << ": the app could not start: " << s.startError() << "\n";
    return FileOutcome::NotStarted;
  }
  std::vector<std::string> lines = splitLines(text);
  FileOutcome outcome = FileOutcome::Passed;
  size_t last = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    last = i + 1;
    CommandResult r = s.execute(lines[i]);
    if (!r.ok) {
      out << name << ":" << i + 1 << ": " << r.message << "\n";
      outcome = FileOutcome::Failed;
      break;
    }
    if (r.quit) break;
  }
  if (atEnd) atEnd(s);
  // The app quits after the last line (or `quit`); a save lost there fails it.
  if (outcome == FileOutcome::Passed) {
    if (CommandResult f = s.finish(); !f.ok) {
      out << name << ":" << last << ": " << f.message << "\n";
      return FileOutcome::Failed;
    }
  }
  return outcome;
}

}  // namespace

bool runScenarioText(const std::string& text, const std::string& name, const SessionOptions& options, std::ostream& out,
                     const std::function<void(Session&)>& atEnd) {
  return runOne(text, name, options, out, atEnd) == FileOutcome::Passed;
}

int runFiles(const std::vector<std::string>& files, const SessionOptions& options, std::ostream& out, bool isolate) {
  std::vector<std::string> texts(files.size());
  for (size_t i = 0; i < files.size(); ++i)
    if (!readFile(files[i], texts[i])) {
      out << "game run: cannot read " << files[i] << "\n";
      return 2;
    }
  if (files.empty()) {
    out << "game run: no scenario file given\n";
    return 2;
  }
  int passed = 0, failed = 0;
  bool notStarted = false;
  for (size_t i = 0; i < files.size(); ++i) {
    // Standard output is where the crash report can be written from a
    // signal handler; any other stream gets it from a child's parent.
    const bool here = kRunLoneFileHere && files.size() == 1 && &out == &std::cout;
    FileOutcome r = !isolate ? runOne(texts[i], files[i], options, out)
                    : here   ? runHere(texts[i], files[i], options, out)
                             : runIsolated(texts[i], files[i], options, out);
    (r == FileOutcome::Passed ? passed : failed)++;
    notStarted = notStarted || r == FileOutcome::NotStarted;
  }
  out << passed << " passed, " << failed << " failed\n";
  out.flush();
  // An app that cannot start (an unusable store file) is a bad start, not a failing scenario.
  return notStarted ? 2 : failed ? 1 : 0;
}

int runInteractive(std::istream& in, std::ostream& out, const SessionOptions& options, const std::string& startScene,
                   const std::string& prompt) {
  // The player sees what the game logs (a button whose scene is missing...).
  SessionOptions o = options;
  // Warnings and errors always reach the player; the diagnostic lines only
  // when asked for (--log, `log on`).
  o.echoInfo = options.echoLog;
  o.echoLog = true;
  o.recordUrlsOnly = false;
  o.terminal = true;
  Session s(o, out);
  if (!s.started()) {
    out << "game: " << s.startError() << "\n"
        << "game: the store file was left as it is; start with --save PATH to use another file\n";
    return 2;
  }
  // Without a working browser opener the player still learns where to go.
  eng::urlOpener().setOnFailure(
      [&out](const std::string& address) { out << "Open " << address << " in your browser.\n"; });
  out << "Type commands (help explains how to play, quit ends; an empty line lets half a second pass).\n";
  eng::SceneLoadResult r = s.engine().loadSceneNow(startScene);
  if (!r.ok) out << "error: " << r.error << "\n";
  std::string line;
  while (true) {
    out << prompt << std::flush;
    if (!std::getline(in, line)) {
      out << "\n";
      break;
    }
    // Enter alone steps the game: half a second, then what changed shows
    // with the next `show`.
    const bool blank = line.find_first_not_of(" \t\r") == std::string::npos;
    CommandResult c = s.execute(blank ? std::string("seconds 0.5") : line);
    if (!c.ok) out << "error: " << c.message << "\n";
    if (blank && c.ok) out << "(half a second passed)\n";
    if (c.quit) break;
  }
  eng::urlOpener().setOnFailure(nullptr);
  if (CommandResult f = s.finish(); !f.ok) {
    out << "game: " << f.message << "\n";
    return 1;
  }
  return 0;
}

int runDemo(const std::string& file, std::ostream& out, const SessionOptions& options) {
  std::string text;
  if (!readFile(file, text)) {
    out << "game demo: cannot read " << file << "\n";
    return 2;
  }
  SessionOptions o = options;
  o.echoLog = true;
  o.logPrefix = "  logged: ";
  Session s(o, out);
  if (!s.started()) {
    out << "game demo: " << s.startError() << "\n";
    return 2;
  }
  std::vector<std::string> lines = splitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    TokenizeResult t = tokenize(lines[i]);
    if (t.tokens.empty()) {
      // Comment lines are the demo's narration.
      size_t hash = lines[i].find('#');
      if (hash != std::string::npos && lines[i].find_first_not_of(" \t") == hash) {
        std::string note = lines[i].substr(hash + 1);
        if (!note.empty() && note[0] == ' ') note.erase(0, 1);
        if (!note.empty()) out << "\n== " << note << "\n";
      }
      continue;
    }
    out << "> " << lines[i] << "\n";
    CommandResult c = s.execute(lines[i]);
    if (!c.ok) {
      out << file << ":" << i + 1 << ": " << c.message << "\n";
      return 1;
    }
  }
  out << "\nThe demo ran to its end.\n";
  return 0;
}

}  // namespace app
