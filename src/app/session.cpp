/*
 * Runs the app for a session: starts an engine on a save store, executes command lines against it
 * and ends it cleanly or as a crash. A null engine_ means the app is not running, which execute,
 * finish and the destructor test first. The in-memory store belongs to the engine while the app
 * runs and returns to memoryStore_ when it ends, so progress survives a restart; a file store is
 * closed and opened again instead.
 */
#include "app/session.h"

#include <iostream>
#include <ostream>

#include "app/command_args.h"
#include "app/command_table.h"
#include "app/service_bridge.h"
#include "engine/core/random.h"
#include "engine/platform/url_opener.h"

namespace app {

// The echo and the memory store must be ready before startApp, which moves the store into the
// engine. A failed start does not throw; it shows in started().
Session::Session(SessionOptions options, std::ostream& out) : options_(std::move(options)), out_(out) {
  // The session's own runtime is a fresh process: nothing of an earlier
  // session shows.
  eng::setUrlRecordOnly(options_.recordUrlsOnly);
  installLogEcho();
  if (!options_.savePath) memoryStore_ = eng::makeMemoryStore();
  startApp();
}

// quitApp resets engine_, so a second call returns ok and the destructor does not quit again.
CommandResult Session::finish() {
  if (!engine_) return ok();
  const std::string lost = quitApp();
  return lost.empty() ? ok() : fail(lost);
}

// The echo is removed because its callback holds a bare pointer to the output stream, which need
// not outlive the session.
Session::~Session() {
  if (engine_) quitApp();
  eng::log().setEcho(nullptr);
}

void Session::installLogEcho() {
  if (!options_.echoLog) {
    eng::log().setEcho(nullptr);
    return;
  }
  std::ostream* out = &out_;
  std::string prefix = options_.logPrefix;
  // The callback shares this state with the session, so setEchoInfo takes effect without
  // installing the echo again.
  std::shared_ptr<EchoState> echo = echo_;
  echo->infoToo = options_.echoInfo;
  eng::log().setEcho([out, prefix, echo](const eng::LogLine& l) {
    if (l.level == eng::LogLevel::Info && !echo->infoToo) return;
    const char* level = l.level == eng::LogLevel::Error     ? "error: "
                        : l.level == eng::LogLevel::Warning ? "warning: "
                                                            : "";
    std::string text = prefix + level + l.text;
    // A repeated line is counted, not printed. Three equal lines print once and leave repeats at
    // 2, reported as 3 times in all.
    if (text == echo->last) {
      ++echo->repeats;
      return;
    }
    if (echo->repeats > 0) *out << prefix << "(the line above " << echo->repeats + 1 << " times in all)\n";
    echo->last = text;
    echo->repeats = 0;
    *out << text << "\n";
  });
}

void Session::setEchoInfo(bool on) {
  options_.echoInfo = on;
  echo_->infoToo = on;
}

// Runs after each command. Clearing the last line lets the next command print the same text
// afresh.
void Session::flushLogEcho() {
  if (echo_->repeats > 0) out_ << options_.logPrefix << "(the line above " << echo_->repeats + 1 << " times in all)\n";
  echo_->last.clear();
  echo_->repeats = 0;
}

// The store is opened before the engine is made, so a store that fails to open leaves engine_ null
// and the reason in startError_.
bool Session::startApp() {
  eng::random().seed(options_.seed);
  std::unique_ptr<eng::SaveStore> store;
  if (options_.savePath) {
    eng::StoreOpenResult r = eng::openSqliteStore(*options_.savePath);
    if (!r.store) {
      startError_ = r.error.empty() ? "cannot open the store file " + *options_.savePath : r.error;
      return false;
    }
    store = std::move(r.store);
  } else {
    store = std::move(memoryStore_);
  }
  engine_ = std::make_unique<eng::Engine>();
  // Store trouble reaches the player whatever the log settings say: a run
  // whose progress is not being saved must not look clean.
  if (!options_.echoLog)
    eng::setStoreErrorSink([](const std::string& m) {
      eng::logError(m);
      std::cerr << "game: " << m << "\n";
    });
  if (!options_.sceneFolder.empty()) engine_->setSceneFolder(options_.sceneFolder);
  engine_->setFrameDuration(options_.frameDuration);
  installServices(*engine_);
  engine_->setStore(std::move(store));
  startError_.clear();
  if (options_.appStarted) options_.appStarted(*engine_);
  return true;
}

// Assigns instead of appending because plays() already lists the earlier sounds first; appending
// would double them.
void Session::keepPlays() {
  // The record of sounds spans the whole file, restarts included.
  if (bridges().audio.plays) bridges().audio.earlier = bridges().audio.plays();
}

// Needs a running engine. The store is taken out after the world is cleared, so what the objects'
// hooks write is still part of the final save.
std::string Session::quitApp() {
  keepPlays();
  // A clean quit: the objects go with their hooks, then every write is kept.
  engine_->clearWorld();
  std::unique_ptr<eng::SaveStore> store = engine_->takeStore();
  store->save();
  std::string lost;
  // Keys still pending after save() are the sign that it failed.
  if (const eng::SaveStoreStats st = store->stats(); st.pendingKeys > 0)
    lost = "the final save failed (" + st.lastFailure + "); " + std::to_string(st.pendingKeys) +
           " changed key(s) could not be saved";
  if (!options_.savePath) memoryStore_ = std::move(store);
  store.reset();  // closes the file before the engine goes
  engine_.reset();
  return lost;
}

void Session::crashApp() {
  keepPlays();
  // No flush: what the last frames did not commit is gone.
  std::unique_ptr<eng::SaveStore> store = engine_->takeStore();
  store->discardPending();
  engine_.reset();
  if (!options_.savePath) memoryStore_ = std::move(store);
}

void Session::runFrame() {
  if (options_.frameStarting) options_.frameStarting();
  engine_->frame();
  if (options_.frameDone) options_.frameDone();
}

CommandResult Session::execute(const std::string& line) {
  TokenizeResult tr = tokenize(line);
  if (!tr.error.empty()) return fail("bad syntax: " + tr.error);
  if (tr.tokens.empty()) return ok();
  if (!engine_) {
    // `quit` still works when the app could not start, so a front end can leave.
    if (tr.tokens[0].text == "quit") return {true, "", true};
    return fail("the app is not running: " + startError_);
  }
  CommandResult r = run(tr.tokens);
  flushLogEcho();
  return r;
}

CommandResult Session::run(const std::vector<Token>& t) {
  const Command* c = findCommand(t[0].text);
  if (!c) return fail("unknown command '" + t[0].text + "' (help lists the commands)");
  return c->run(*this, t);
}

// Needs a running engine, as both ways of ending use it. The old engine is gone before the runtime
// is reset, and the new one is made after that. If the start fails, later commands other than
// `quit` report startError_.
bool Session::restartApp(bool crash, std::string* lost) {
  if (crash) {
    crashApp();
  } else {
    std::string l = quitApp();
    if (lost) *lost = std::move(l);
  }
  runtime_.restartApp(options_.seed);
  return startApp();
}

}  // namespace app
