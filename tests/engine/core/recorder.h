#pragma once
// A component that writes every hook it receives into one shared journal, so
// a test states the expected order in one assertion.

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/time/routine.h"

namespace testing_support {

inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Recorder : public eng::ScriptComponent {
 public:
  std::string label = "r";
  int ticks = 0;
  int calls = 0;
  std::string spawnOnCreated;

  void created() override { note("created"); }
  void enabled() override { note("enabled"); }
  void started() override { note("started"); }
  void disabled() override { note("disabled"); }
  void tick() override {
    ++ticks;
    note("tick");
  }
  void lateTick() override { note("lateTick"); }
  void physicsTick() override { note("physicsTick"); }
  void sceneLoaded(int i) override { note("sceneLoaded " + std::to_string(i)); }
  void Ping() {
    ++calls;
    note("Ping");
  }

  static void bind(eng::ClassBinder<Recorder>& b) {
    b.field("label", &Recorder::label).field("ticks", &Recorder::ticks).op("Ping", &Recorder::Ping);
  }

 private:
  void note(const std::string& what) { journal().push_back(label + "." + what); }
};

// Registers the test classes once under stable names.
inline void registerTestClasses() {
  eng::classes().add<Recorder>("Recorder");
}

// Hooks of one label only, in order.
inline std::vector<std::string> hooksOf(const std::string& label) {
  std::vector<std::string> out;
  for (auto& s : journal())
    if (s.rfind(label + ".", 0) == 0) out.push_back(s.substr(label.size() + 1));
  return out;
}

}  // namespace testing_support
