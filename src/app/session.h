#pragma once
// One run of the app driven by scenario commands: the engine, its store and
// the runner's options. `game run` makes one session per
// file, the terminal front end and the demo one each.
//
// A new session is the app started fresh, in a runtime of its own
// (engine/runtime.h): statics at their start values, nothing loaded, time
// scale 1, the log, sound and web-address records empty, the random source
// seeded. `restart` and `crash` end the app and start it
// again inside the session: a new engine on the same store, statics back to
// their start values, the random source seeded again. The frame duration
// (`dt`) and the records of log lines, sounds and web addresses belong to the
// runner and carry on.
//
// The commands are the rows of command_table.h. Besides the scenario language
// the session understands `help` and `quit`; `call` prints what an operation
// returns; `set` also takes one float of a vector (`.position.y`),
// `.rotation`, `.layer`; `input`/`move` go to the input service's named
// actions and held direction (service_bridge.h).

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/script_syntax.h"
#include "engine/engine.h"

namespace app {

struct SessionOptions {
  std::optional<std::string> savePath;  // SQLite store file; none: in memory
  std::string sceneFolder;              // empty: the build's data/scenes
  uint32_t seed = 1;
  double frameDuration = 1.0 / 60.0;
  bool echoLog = false;  // print every log line as it is written
  // With `echoLog`, the diagnostic (info) lines too; warnings and errors
  // always. The terminal starts with them hidden (`log on`, `--log`).
  bool echoInfo = true;
  // A person at the terminal: `show` numbers the buttons for `press N`, and
  // every press says what it did.
  bool terminal = false;
  // Web addresses are only recorded, never handed to a browser (scenarios,
  // the demo); the terminal front end opens them.
  bool recordUrlsOnly = true;
  std::string logPrefix = "log: ";
  // A front end's hooks (the window): `appStarted` after every start of the
  // app (services installed, nothing loaded yet); `frameStarting` before and
  // `frameDone` after every frame the session runs, whichever command ran it.
  std::function<void(eng::Engine&)> appStarted;
  std::function<void()> frameStarting;
  std::function<void()> frameDone;
};

struct CommandResult {
  bool ok = true;
  std::string message;  // what was expected and found, when !ok
  bool quit = false;    // `quit` was asked for
};

class Session {
 public:
  // `out` receives print, show and echoed log lines; it must outlive the session.
  Session(SessionOptions options, std::ostream& out);
  // Quits the app cleanly: the store is flushed.
  ~Session();
  // Quits the app now; fails when the final save did not succeed (the
  // changes it held are lost). Nothing runs after it.
  CommandResult finish();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // False when the app could not start (the store file could not be opened).
  bool started() const { return engine_ != nullptr; }
  const std::string& startError() const { return startError_; }

  // Runs one line: a command, a comment or nothing.
  CommandResult execute(const std::string& line);

  // Runs one frame (also for benchmarks).
  void runFrame();
  eng::Engine& engine() { return *engine_; }

  // --- for the command handlers ---
  std::ostream& out() { return out_; }
  SessionOptions& options() { return options_; }
  // The buttons the last `show` listed, in its numbering (from 1).
  std::vector<eng::Ref<eng::SceneObject>>& shownButtons() { return shownButtons_; }
  // How many of the sounds played so far the last `show` has listed.
  size_t& soundsShown() { return soundsShown_; }
  // Shows or hides the echoed info lines (`log on` / `log off`).
  void setEchoInfo(bool on);
  // Ends the app, cleanly or as a crash, and starts it again: statics at their
  // start values, resources reloaded, the random source seeded again. False
  // when it could not start (`startError`).
  // `lost` (when given) says what the final save before a clean restart lost.
  bool restartApp(bool crash, std::string* lost = nullptr);

 private:
  bool startApp();
  // "" or what the final save lost.
  std::string quitApp();
  void crashApp();
  void keepPlays();
  void installLogEcho();
  // Says how often the last echoed line repeated, if it did.
  void flushLogEcho();
  CommandResult run(const std::vector<Token>& t);

  // A line written every frame (a lock refresh) is echoed once with a count.
  struct EchoState {
    std::string last;
    int repeats = 0;
    bool infoToo = true;
  };
  std::vector<eng::Ref<eng::SceneObject>> shownButtons_;
  size_t soundsShown_ = 0;
  // First member, so it goes last: the engine and everything the run made
  // belong to it.
  eng::Runtime runtime_;
  std::shared_ptr<EchoState> echo_ = std::make_shared<EchoState>();
  SessionOptions options_;
  std::ostream& out_;
  std::unique_ptr<eng::Engine> engine_;
  std::unique_ptr<eng::SaveStore> memoryStore_;  // kept across restarts when not on a file
  std::string startError_;
};

}  // namespace app
