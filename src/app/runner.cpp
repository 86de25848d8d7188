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
    FileOutcome r = isolate ? runIsolated(texts[i], files[i], options, out) : runOne(texts[i], files[i], options, out);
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
