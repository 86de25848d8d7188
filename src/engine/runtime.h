#pragma once
// The runtime: everything that would otherwise be process-wide state — the
// class registry, the log, the resources, the random source, the handle
// table, the web opener and its record, the current engine, and the upper
// layers' own pieces (`part<T>()`: the runner's bridges, ...). One is made
// per app run, per scenario file and per test; making one makes it current,
// and the one before comes back when it goes. So nothing is reset by hand:
// a new runtime starts with a fresh log, no resources loaded, the random
// source at seed 1, no engine, an empty opener record and the registry's
// statics at their start values.
//
// The class registry, the random source and the web opener are shared with
// the runtime a runtime is made in, and put back to their start: classes are
// facts of the program, registered once, and what a run must not inherit
// from the one before is the statics' values (put back to their start
// values), the random sequence (seeded 1 again) and the record of opened
// addresses (emptied); the opener's mode and its running openers stay with
// the process. The outermost runtime, made at first use, lives for the
// process.
//
// Accessors keep their short names: `classes()`, `log()`, `resources()`,
// `random()`, `handles()`, `urlOpener()`, `Engine::current()` all answer for
// the current runtime. Main thread only.

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace eng {

class ClassRegistry;
class Log;
class Resources;
class Random;
class HandleTable;
class UrlOpener;
class Engine;

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The innermost live runtime.
  static Runtime& current();

  ClassRegistry& classes() { return *classes_; }
  Log& log() { return *log_; }
  Resources& resources() { return *resources_; }
  Random& random() { return *random_; }
  HandleTable& handles() { return *handles_; }
  UrlOpener& urlOpener() { return *urlOpener_; }
  Engine* engine() const { return engine_; }

  // A piece of an upper layer, made on first use and dropped with the runtime.
  template <class T>
  T& part() {
    auto it = parts_.find(typeid(T));
    if (it == parts_.end()) it = parts_.emplace(typeid(T), std::shared_ptr<void>(std::make_shared<T>())).first;
    return *static_cast<T*>(it->second.get());
  }

  // The app starts again inside this run (the runner's restart and crash):
  // statics back to their start values, resources to be loaded again, the
  // random source at `seed`.
  void restartApp(uint32_t seed);

 private:
  friend class Engine;
  struct ProcessTag {};
  explicit Runtime(ProcessTag);
  void becomeCurrent();

  Runtime* previous_ = nullptr;
  std::shared_ptr<ClassRegistry> classes_;
  std::unique_ptr<Log> log_;
  std::unique_ptr<Resources> resources_;
  std::shared_ptr<Random> random_;
  HandleTable* handles_ = nullptr;
  std::unique_ptr<HandleTable> ownHandles_;
  std::shared_ptr<UrlOpener> urlOpener_;
  Engine* engine_ = nullptr;
  std::unordered_map<std::type_index, std::shared_ptr<void>> parts_;
};

}  // namespace eng
