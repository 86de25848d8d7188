#include "packages/brawler/events.h"

namespace brawler {

namespace {
// One engine at a time: each service is looked up once (every unit asks every
// frame) and forgotten when it goes with its engine.
InputEvents* currentEvents = nullptr;
GameRules* currentRules = nullptr;

template <class S>
S& serviceOf(S*& cached) {
  if (!cached) {
    eng::Engine& e = eng::engine();
    cached = e.service<S>();
    if (!cached) cached = &e.addService(std::make_unique<S>());
  }
  return *cached;
}
}  // namespace

InputEvents::~InputEvents() {
  if (currentEvents == this) currentEvents = nullptr;
}
GameRules::~GameRules() {
  if (currentRules == this) currentRules = nullptr;
}

InputEvents& inputEvents() { return serviceOf(currentEvents); }
GameRules& gameRules() { return serviceOf(currentRules); }

}  // namespace brawler
