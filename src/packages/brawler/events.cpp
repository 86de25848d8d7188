/*
 * Finds or adds each service in the current engine and caches its address for the inline
 * accessors.
 */
#include "packages/brawler/events.h"

namespace brawler {

namespace {
template <class S>
S& installService(S*& cached) {
  eng::Engine& e = eng::engine();
  cached = e.service<S>();
  if (!cached) cached = &e.addService(std::make_unique<S>());
  return *cached;
}
}  // namespace

InputEvents::~InputEvents() {
  // Clears the cache only if it still points here, leaving another instance's entry alone.
  if (detail::currentEvents == this) detail::currentEvents = nullptr;
}
GameRules::~GameRules() {
  if (detail::currentRules == this) detail::currentRules = nullptr;
}

InputEvents& detail::installInputEvents() { return installService(currentEvents); }
GameRules& detail::installGameRules() { return installService(currentRules); }

}  // namespace brawler
