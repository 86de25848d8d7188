/*
 * Runs property tweens from a list of entries owned by the service. Starting a tween records the
 * object's present value and appends an entry; each frame's step advances the entries, writes the
 * eased values and sweeps out the finished ones. Stopping or replacing a tween only marks its
 * entry dead, and the entry stays in the list until the next step. The free functions at the end
 * forward to the service of the current engine, which has to be installed first.
 */
#include "packages/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/core/report.h"

namespace tween {

using eng::SceneObject;
using eng::Vec3;

namespace {

// The engine's timers use the same slack, so a tween and a delayed call of
// the same length end in the same frame.
constexpr double kTimeSlack = 1e-6;

// Both scale properties write the local scale and both position properties move the object, so two
// tweens within one group would overwrite each other every frame.
bool sameChannel(Property a, Property b) {
  auto group = [](Property p) { return p == Property::ScaleX || p == Property::Scale ? 0 : 1; };
  return group(a) == group(b);
}

Vec3 current(const SceneObject& o, Property p) {
  switch (p) {
    case Property::ScaleX:
    case Property::Scale:
      return o.localScale();
    case Property::Position:
      return o.position();
    case Property::LocalPosition:
      return o.localPosition();
  }
  return {};
}

void apply(SceneObject& o, Property p, Vec3 v) {
  switch (p) {
    case Property::ScaleX: {
      // The scale is read afresh on each write, so changes other code makes to y and z during an x
      // tween are kept.
      Vec3 s = o.localScale();
      s.x = v.x;
      o.setLocalScale(s);
      break;
    }
    case Property::Scale:
      o.setLocalScale(v);
      break;
    case Property::Position:
      o.setPosition(v);
      break;
    case Property::LocalPosition:
      o.setLocalPosition(v);
      break;
  }
}

float eased(Ease e, float t) {
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      // Halfway through the time, t = 0.5 gives 1 - 0.5 * 0.5 = 0.75 of the way.
      return 1 - (1 - t) * (1 - t);
  }
  return t;
}

const char* propertyName(Property p) {
  switch (p) {
    case Property::ScaleX:
      return "x scale";
    case Property::Scale:
      return "scale";
    case Property::Position:
      return "position";
    case Property::LocalPosition:
      return "local position";
  }
  return "?";
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

TweenId TweenService::start(SceneObject& o, Property property, Vec3 target, float seconds, Ease ease) {
  if (property == Property::ScaleX) target.y = target.z = 0;  // unused; keeps the check to x
  if (!finite(target) || !std::isfinite(seconds) || seconds < 0) {
    eng::report({.module = "Tween",
                 .place = "of " + std::string(propertyName(property)) + " on " + o.path(),
                 .message = "target or duration is not a usable number; not started"});
    return {};
  }
  // This comes after the check above, so a refused start leaves the running tween alone.
  for (Entry& e : tweens_)
    if (!e.dead && e.object.get() == &o && sameChannel(e.property, property)) e.dead = true;
  Entry e{nextId_++, eng::Ref<SceneObject>(&o), property, current(o, property), target, seconds, 0, ease, nullptr,
          false};
  tweens_.push_back(std::move(e));
  return {tweens_.back().id};
}

TweenService::Entry* TweenService::find(TweenId id) {
  // An entry whose object is gone answers as not running even before the next step marks it dead.
  for (Entry& e : tweens_)
    if (e.id == id.value && !e.dead) return e.object ? &e : nullptr;
  return nullptr;
}

const TweenService::Entry* TweenService::find(TweenId id) const { return const_cast<TweenService*>(this)->find(id); }

bool TweenService::isRunning(TweenId id) const { return find(id) != nullptr; }

bool TweenService::onComplete(TweenId id, std::function<void()> f) {
  Entry* e = find(id);
  if (!e) return false;
  // A second call replaces the function set by the first.
  e->done = std::move(f);
  return true;
}

bool TweenService::kill(TweenId id) {
  Entry* e = find(id);
  if (!e) return false;
  // The completion function is dropped with the entry and does not run.
  e->dead = true;
  return true;
}

int TweenService::killAll(const SceneObject& o) {
  int n = 0;
  for (Entry& e : tweens_)
    if (!e.dead && e.object.get() == &o) {
      e.dead = true;
      ++n;
    }
  return n;
}

size_t TweenService::runningCount() const {
  return static_cast<size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const Entry& e) { return !e.dead && e.object; }));
}

// Works in three passes: move the entries, erase the dead ones, then call the completions. The
// functions are moved out into a local list because the sweep destroys the entries that held them.
void TweenService::beginFrame() {
  const double dt = eng::gameTime().deltaTime();
  std::vector<std::function<void()>> finished;
  for (Entry& e : tweens_) {
    if (e.dead) continue;
    SceneObject* o = e.object.get();
    if (!o) {
      e.dead = true;
      continue;
    }
    e.elapsed += dt;
    // Sixty steps of 1/60 s may add up to slightly under 1; the slack still ends a 1 s tween on
    // the sixtieth. A duration of 0 also ends here, so the division below never meets it.
    if (e.elapsed + kTimeSlack >= e.duration) {
      // Land exactly: the sum of frame times would miss by rounding.
      apply(*o, e.property, e.to);
      e.dead = true;
      if (e.done) finished.push_back(std::move(e.done));
      continue;
    }
    // With OutQuad, 0.5 s into a 2 s tween gives t = 0.25, eased to 1 - 0.75 * 0.75 = 0.4375 of
    // the way.
    const float t = eased(e.ease, static_cast<float>(e.elapsed / e.duration));
    apply(*o, e.property, Vec3::lerpUnclamped(e.from, e.to, t));
  }
  std::erase_if(tweens_, [](const Entry& e) { return e.dead; });
  // After the sweep: a completion may start or kill tweens.
  for (auto& f : finished) f();
}

TweenService& installTweens(eng::Engine& e) {
  // A repeated install returns the existing service, so its running tweens carry on.
  if (TweenService* s = e.service<TweenService>()) return *s;
  return e.addService(std::make_unique<TweenService>());
}

namespace {
TweenService& service() {
  TweenService* s = eng::engine().service<TweenService>();
  ENG_ASSERT(s != nullptr, "tweens need the tween service (installTweens)");
  return *s;
}
}  // namespace

TweenId tweenScaleX(SceneObject& o, float target, float seconds, Ease ease) {
  return service().start(o, Property::ScaleX, {target, 0, 0}, seconds, ease);
}
TweenId tweenScale(SceneObject& o, Vec3 target, float seconds, Ease ease) {
  return service().start(o, Property::Scale, target, seconds, ease);
}
TweenId tweenPosition(SceneObject& o, Vec3 target, float seconds, Ease ease) {
  return service().start(o, Property::Position, target, seconds, ease);
}
TweenId tweenLocalPosition(SceneObject& o, Vec3 target, float seconds, Ease ease) {
  return service().start(o, Property::LocalPosition, target, seconds, ease);
}
bool isTweening(TweenId id) { return service().isRunning(id); }
bool killTween(TweenId id) { return service().kill(id); }
int killTweens(const SceneObject& o) { return service().killAll(o); }
bool onTweenComplete(TweenId id, std::function<void()> f) { return service().onComplete(id, std::move(f)); }

}  // namespace tween
