/*
 * Holds input set by code until the service polls it. Setters write under the mutex and `poll`
 * copies the result out under the same mutex, so each poll sees whole updates. Held switches,
 * axes, direction and mouse position persist from frame to frame, while taps and actions are
 * queues that polling uses up. The setters by name only look the name up and leave the locking to
 * the enum overload.
 */
#include "engine/input/scripted_input.h"

#include <climits>
#include <string>

#include "engine/core/log.h"
#include "engine/core/report.h"

namespace eng {

namespace {

// Logs the bad name; false for the caller to return.
bool unknown(const char* what, std::string_view name) {
  report({.module = "ScriptedInput", .message = "unknown " + std::string(what) + " \"" + std::string(name) + "\""});
  return false;
}

bool validMouseButton(int b) {
  if (b >= 0 && b < kMouseButtonCount) return true;
  report({.module = "ScriptedInput", .message = "unknown mouse button " + std::to_string(b) + " (0, 1 or 2)"});
  return false;
}

}  // namespace

// Stops at `INT_MAX`, since a signed overflow would be undefined.
void ScriptedInput::Switch::tap() {
  if (tapsWaiting < INT_MAX) ++tapsWaiting;
}

// Advances one frame and returns whether the switch is down. Two waiting taps give down, up, down,
// up over four calls. While `held` is set the result stays true, yet taps are still used up, so
// they show no edges of their own.
bool ScriptedInput::Switch::step() {
  if (tapDown) {
    // The frame after a tap's down frame is its up frame, even with more
    // taps waiting: otherwise two taps would read as one long press.
    tapDown = false;
  } else if (tapsWaiting > 0) {
    --tapsWaiting;
    tapDown = true;
  }
  return held || tapDown;
}

// Sets a level, not an event: a press and release between two polls leaves no trace, whereas
// `tapKey` queues a press that waits for its frame.
void ScriptedInput::setKey(Key k, bool held) {
  std::lock_guard lock(mutex_);
  keys_[indexOf(k)].held = held;
  // Without this flag `poll` would skip the switches and miss the change.
  switchesBusy_ = true;
}

bool ScriptedInput::setKey(std::string_view name, bool held) {
  auto k = keyFromName(name);
  if (!k) return unknown("key", name);
  setKey(*k, held);
  return true;
}

void ScriptedInput::tapKey(Key k) {
  std::lock_guard lock(mutex_);
  keys_[indexOf(k)].tap();
  switchesBusy_ = true;
}

bool ScriptedInput::tapKey(std::string_view name) {
  auto k = keyFromName(name);
  if (!k) return unknown("key", name);
  tapKey(*k);
  return true;
}

bool ScriptedInput::setMouseButton(int button, bool held) {
  if (!validMouseButton(button)) return false;
  std::lock_guard lock(mutex_);
  mouse_[static_cast<size_t>(button)].held = held;
  switchesBusy_ = true;
  return true;
}

bool ScriptedInput::tapMouseButton(int button) {
  if (!validMouseButton(button)) return false;
  std::lock_guard lock(mutex_);
  mouse_[static_cast<size_t>(button)].tap();
  switchesBusy_ = true;
  return true;
}

void ScriptedInput::setButton(InputButton b, bool held) {
  std::lock_guard lock(mutex_);
  buttons_[indexOf(b)].held = held;
  switchesBusy_ = true;
}

bool ScriptedInput::setButton(std::string_view name, bool held) {
  auto b = buttonFromName(name);
  if (!b) return unknown("button", name);
  setButton(*b, held);
  return true;
}

void ScriptedInput::tapButton(InputButton b) {
  std::lock_guard lock(mutex_);
  buttons_[indexOf(b)].tap();
  switchesBusy_ = true;
}

bool ScriptedInput::tapButton(std::string_view name) {
  auto b = buttonFromName(name);
  if (!b) return unknown("button", name);
  tapButton(*b);
  return true;
}

// The value stays in force over keys and mouse movement until `clearAxis` or `releaseAll`; setting
// 0 doesn't hand the axis back to them.
void ScriptedInput::setAxis(Axis a, float value) {
  std::lock_guard lock(mutex_);
  axes_[indexOf(a)] = value;
}

bool ScriptedInput::setAxis(std::string_view name, float value) {
  auto a = axisFromName(name);
  if (!a) return unknown("axis", name);
  setAxis(*a, value);
  return true;
}

void ScriptedInput::clearAxis(Axis a) {
  std::lock_guard lock(mutex_);
  axes_[indexOf(a)].reset();
}

bool ScriptedInput::clearAxis(std::string_view name) {
  auto a = axisFromName(name);
  if (!a) return unknown("axis", name);
  clearAxis(*a);
  return true;
}

void ScriptedInput::pressAction(std::string_view name) {
  std::lock_guard lock(mutex_);
  actions_.emplace_back(name);
}

void ScriptedInput::setDirection(Vec2 d) {
  std::lock_guard lock(mutex_);
  direction_ = d;
}

void ScriptedInput::clearDirection() {
  std::lock_guard lock(mutex_);
  direction_.reset();
}

void ScriptedInput::setMousePosition(Vec3 p) {
  std::lock_guard lock(mutex_);
  mousePosition_ = {p.x, p.y, 0};
}

void ScriptedInput::setAcceleration(Vec3 a) {
  std::lock_guard lock(mutex_);
  acceleration_ = a;
}

// Also drops waiting taps and queued actions. `switchesBusy_` may stay set, and the next poll
// works it out again.
void ScriptedInput::releaseAll() {
  std::lock_guard lock(mutex_);
  keys_ = {};
  mouse_ = {};
  buttons_ = {};
  axes_ = {};
  mousePosition_ = {};
  acceleration_ = {};
  actions_.clear();
  direction_.reset();
}

void ScriptedInput::poll(InputState& state) {
  std::lock_guard lock(mutex_);
  // `state` arrives cleared and an idle switch stays up, so the switches are
  // looked at only while one of them is in use (most frames none is).
  if (switchesBusy_) {
    bool busy = false;
    auto stepAll = [&busy](auto& switches, auto& bits) {
      for (size_t i = 0; i < switches.size(); ++i) {
        if (switches[i].idle()) continue;
        bits[i] = switches[i].step();
        // Asked again after the step, which may have used up the last tap. One switch still in use
        // keeps the flag set for the next frame.
        busy = busy || !switches[i].idle();
      }
    };
    stepAll(keys_, state.keys);
    stepAll(mouse_, state.mouseButtons);
    stepAll(buttons_, state.buttons);
    switchesBusy_ = busy;
  }
  state.axes = axes_;
  state.mousePosition = mousePosition_;
  state.acceleration = acceleration_;
  state.direction = direction_;
  // Each name at most once per frame; repeats stay queued, in order. (An
  // empty deque still allocates: most frames queue nothing.)
  if (actions_.empty()) return;
  // With PUNCH, KICK, PUNCH queued, this frame gets PUNCH and KICK and the second PUNCH waits for
  // the next. That way each repeat is seen as a press in its own frame.
  std::deque<std::string> later;
  for (std::string& a : actions_) {
    bool seen = false;
    for (const std::string& s : state.actions) seen = seen || s == a;
    if (seen)
      later.push_back(std::move(a));
    else
      state.actions.push_back(std::move(a));
  }
  // Replacing the queue drops the delivered names, whose strings were moved from, so an action
  // shows up in one frame per press.
  actions_ = std::move(later);
}

}  // namespace eng
