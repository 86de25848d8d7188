/*
 * Numbers the component kinds, creates their records and installs the lists as an engine service
 * behind a cached pointer.
 */
#include "packages/brawler/instances.h"

namespace brawler {

Instances::~Instances() {
  if (detail::currentInstances == this) detail::currentInstances = nullptr;
}

size_t Instances::nextSlot() {
  static size_t n = 0;
  return n++;
}

Instances::Kind& Instances::newKind(size_t slot) {
  // Slot numbers are shared by the whole process, so a new engine may be asked for slot 5 first;
  // the entries below it stay null until used.
  if (kinds_.size() <= slot) kinds_.resize(slot + 1);
  kinds_[slot] = std::make_unique<Kind>();
  return *kinds_[slot];
}

Instances& detail::installInstances() {
  eng::Engine& e = eng::engine();
  currentInstances = e.service<Instances>();
  if (!currentInstances) currentInstances = &e.addService(std::make_unique<Instances>());
  return *currentInstances;
}

}  // namespace brawler
