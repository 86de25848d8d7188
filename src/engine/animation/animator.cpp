/*
 * Records what game code asks of an animator. Setters go through `touch`, which creates the
 * parameter and counts the set, then store a typed value; getters go through `find` and fall back
 * to false or zero. Triggers share one map with the other parameters and are stored as bools with
 * an extra count. States are kept apart, as the latest name plus a count per name.
 */
#include "engine/animation/animator.h"

#include <climits>

namespace eng {

namespace {
// Counts saturate at INT_MAX, since signed overflow is undefined.
void bump(int& n) {
  if (n < INT_MAX) ++n;
}
}  // namespace

void Animator::bind(ClassBinder<Animator>& b) {
  b.field("speed", &Animator::speed)
      .op("SetTrigger", &Animator::setTrigger)
      .op("ResetTrigger", &Animator::resetTrigger)
      .op("SetBool", &Animator::setBool)
      .op("SetFloat", &Animator::setFloat)
      .op("SetInteger", &Animator::setInteger)
      .op("GetBool", &Animator::getBool)
      .op("GetFloat", &Animator::getFloat)
      .op("GetInteger", &Animator::getInteger)
      .op("Play", &Animator::play)
      .keyed("trigger", &Animator::triggerValue)
      .keyed("param", &Animator::paramValue);
}

Animator::Param& Animator::touch(const std::string& name) {
  // The first set creates the entry with zero counts. The returned reference survives later
  // insertions, as map nodes do not move.
  Param& p = params_[name];
  bump(p.sets);
  return p;
}

const Animator::Param* Animator::find(const std::string& name) const {
  // A lookup through `operator[]` would add an entry, and a mere query must leave none.
  auto it = params_.find(name);
  return it == params_.end() ? nullptr : &it->second;
}

void Animator::setTrigger(const std::string& name) {
  Param& p = touch(name);
  bump(p.triggers);
  p.value = Value(true);
}

void Animator::resetTrigger(const std::string& name) {
  // A reset of a trigger never set leaves no trace.
  if (auto it = params_.find(name); it != params_.end()) it->second.value = Value(false);
}

void Animator::setBool(const std::string& name, bool value) { touch(name).value = Value(value); }
void Animator::setFloat(const std::string& name, float value) { touch(name).value = Value(value); }
void Animator::setInteger(const std::string& name, int32_t value) { touch(name).value = Value(value); }

bool Animator::getBool(const std::string& name) const {
  const Param* p = find(name);
  // The pointer is null when the value is of another kind, so a parameter set to integer 1 reads
  // false here.
  const bool* b = p ? p->value.as<bool>() : nullptr;
  return b && *b;
}

float Animator::getFloat(const std::string& name) const {
  const Param* p = find(name);
  const float* f = p ? p->value.as<float>() : nullptr;
  return f ? *f : 0.0f;
}

int32_t Animator::getInteger(const std::string& name) const {
  const Param* p = find(name);
  const int32_t* i = p ? p->value.as<int32_t>() : nullptr;
  return i ? *i : 0;
}

bool Animator::isTriggerSet(const std::string& name) const {
  const Param* p = find(name);
  // The count tells a trigger from a plain bool: after only `setBool("x", true)`, `getBool` is
  // true but this is false. A reset keeps the count and clears the value.
  return p && p->triggers > 0 && p->value.as<bool>() && *p->value.as<bool>();
}

void Animator::play(const std::string& state) {
  state_ = state;
  // Playing the current state again still counts.
  bump(plays_[state]);
}

int Animator::playCount(const std::string& state) const {
  auto it = plays_.find(state);
  return it == plays_.end() ? 0 : it->second;
}

int Animator::triggerCount(const std::string& name) const {
  const Param* p = find(name);
  return p ? p->triggers : 0;
}

int Animator::setCount(const std::string& name) const {
  const Param* p = find(name);
  return p ? p->sets : 0;
}

Value Animator::param(const std::string& name) const {
  const Param* p = find(name);
  // A default `Value` stands for a parameter never set.
  return p ? p->value : Value();
}

}  // namespace eng
