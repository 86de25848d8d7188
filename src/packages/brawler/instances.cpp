#include "packages/brawler/instances.h"

namespace brawler {

namespace {
// One engine at a time: its lists are looked up once and forgotten when they
// go with it.
Instances* current = nullptr;
}  // namespace

Instances::~Instances() {
  if (current == this) current = nullptr;
}

size_t Instances::nextSlot() {
  static size_t n = 0;
  return n++;
}

Instances& instances() {
  if (!current) {
    eng::Engine& e = eng::engine();
    current = e.service<Instances>();
    if (!current) current = &e.addService(std::make_unique<Instances>());
  }
  return *current;
}

}  // namespace brawler
