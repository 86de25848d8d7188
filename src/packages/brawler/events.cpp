#include "packages/brawler/events.h"

namespace brawler {

namespace {
template <class S>
S& serviceOf(eng::Engine& e) {
  if (S* s = e.service<S>()) return *s;
  return e.addService(std::make_unique<S>());
}
}  // namespace

InputEvents& inputEvents() { return serviceOf<InputEvents>(eng::engine()); }
GameRules& gameRules() { return serviceOf<GameRules>(eng::engine()); }

}  // namespace brawler
