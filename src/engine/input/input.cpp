/*
 * Turns what the current source reports into the answers for one frame. `beginFrame` moves the
 * last state aside, polls the source into a cleared one, then derives named buttons, direction and
 * axes from it. The queries are const and read only those stored results, so asking twice in a
 * frame gives the same answer. Queries by name look the name up first and then use the enum
 * overload; a failed lookup is logged and reads as false or 0.
 */
#include "engine/input/input.h"

#include <cmath>

#include "engine/core/assert.h"
#include "engine/core/report.h"

namespace eng {

namespace {

// Mouse axes read pixels moved times this, like the usual engine default.
constexpr float kMouseAxisScale = 0.1f;

bool held(const InputState& s, Key k) { return s.keys[indexOf(k)]; }

// Two keys for the same side count once and opposite sides cancel: D with RightArrow gives 1, and
// adding LeftArrow brings it to 0.
float keyAxis(const InputState& s, Key plus1, Key plus2, Key minus1, Key minus2) {
  float v = 0;
  if (held(s, plus1) || held(s, plus2)) v += 1;
  if (held(s, minus1) || held(s, minus2)) v -= 1;
  return v;
}

}  // namespace

InputService::InputService() : source_(std::make_unique<ScriptedInput>()) {}

// The frame states are left alone, so a key held under the old source but not under the new one
// reads as up after the next poll. The old source is destroyed here, which ends any reference
// obtained from `source()` or `scripted()`.
void InputService::setSource(std::unique_ptr<InputSource> source) {
  ENG_ASSERT(source != nullptr, "input always has a source");
  source_ = std::move(source);
}

ScriptedInput& InputService::scripted() {
  auto* s = dynamic_cast<ScriptedInput*>(source_.get());
  ENG_ASSERT(s != nullptr, "the input source is not a scripted one");
  return *s;
}

void InputService::beginFrame() {
  // The copy has to come before the clearing, since the down and up queries compare these two
  // states. Clearing matters because a source may set only the bits that are held.
  prev_ = cur_;
  cur_ = InputState{};
  source_->poll(cur_);

  // Edges are taken on the combined result, not on each input: pressing LeftControl while mouse
  // button 0 already holds Fire1 is no second down.
  buttonsBefore_ = buttonsNow_;
  for (size_t i = 0; i < kInputButtonCount; ++i) {
    ButtonBinding b = buttonBinding(static_cast<InputButton>(i));
    buttonsNow_[i] = cur_.buttons[i] || held(cur_, b.key) ||
                     (b.mouseButton >= 0 && cur_.mouseButtons[static_cast<size_t>(b.mouseButton)]);
  }

  direction_.reset();
  if (cur_.direction) {
    Vec2 d = *cur_.direction;
    // This check must precede the clamp: `fmin` and `fmax` drop a NaN operand, so a NaN would come
    // out as 1. One bad component discards both.
    if (!std::isfinite(d.x) || !std::isfinite(d.y)) {
      reportOnce("the held direction is not a number; read as (0, 0)");
      d = {};
    }
    direction_ = Vec2{std::fmax(-1.0f, std::fmin(1.0f, d.x)), std::fmax(-1.0f, std::fmin(1.0f, d.y))};
  }

  // The first poll has no earlier position to compare with. Without the flag, a mouse starting at
  // x = 400 would give "Mouse X" a jump of 40.
  Vec3 moved = havePrevMouse_ ? cur_.mousePosition - prev_.mousePosition : Vec3{};
  havePrevMouse_ = true;
  // Entries stand in the order of the `Axis` enum, because the loop below uses one index for both.
  const float fromKeys[kAxisCount] = {
      keyAxis(cur_, Key::RightArrow, Key::D, Key::LeftArrow, Key::A),
      keyAxis(cur_, Key::UpArrow, Key::W, Key::DownArrow, Key::S),
      moved.x * kMouseAxisScale,
      moved.y * kMouseAxisScale,
      0,
  };
  for (size_t i = 0; i < kAxisCount; ++i) {
    const std::optional<float>& v = cur_.axes[i];
    // A held value wins even when it is 0, so a source holding "Horizontal" at 0 silences the
    // arrow keys and A/D.
    if (!v) {
      axes_[i] = fromKeys[i];
    } else if (!std::isfinite(*v)) {
      reportOnce(std::string("axis \"") + axisName(static_cast<Axis>(i)) + "\" value is not a number; read as 0");
      axes_[i] = 0;
    } else if (i == static_cast<size_t>(Axis::Horizontal) || i == static_cast<size_t>(Axis::Vertical)) {
      axes_[i] = std::fmax(-1.0f, std::fmin(1.0f, *v));
    } else {
      axes_[i] = *v;
    }
  }
}

bool InputService::actionPressed(std::string_view name) const {
  for (const std::string& a : cur_.actions)
    if (a == name) return true;
  return false;
}

// The mouse flag is cleared with the states, so the next frame doesn't measure movement from the
// zeroed position. A key the source still holds reads as down again in that frame.
void InputService::reset() {
  prev_ = cur_ = InputState{};
  direction_.reset();
  havePrevMouse_ = false;
  buttonsBefore_.reset();
  buttonsNow_.reset();
  axes_ = {};
}

// The text itself is the once-key, so two different bad names are each logged. Keep changing
// values such as the axis reading out of it, or it would repeat.
void InputService::reportOnce(std::string what) const {
  report({.level = LogLevel::Warning, .module = "Input", .message = what, .once = {"Input: " + what}});
}

std::optional<Key> InputService::key(std::string_view name) const {
  auto k = keyFromName(name);
  if (!k) reportOnce("unknown key \"" + std::string(name) + "\"");
  return k;
}

std::optional<InputButton> InputService::button(std::string_view name) const {
  auto b = buttonFromName(name);
  if (!b) reportOnce("unknown button \"" + std::string(name) + "\"");
  return b;
}

// Callers test this before casting to `size_t`, where -1 would become a huge index.
bool InputService::mouseIndex(int button) const {
  if (button >= 0 && button < kMouseButtonCount) return true;
  reportOnce("unknown mouse button " + std::to_string(button));
  return false;
}

bool InputService::getKey(Key k) const { return held(cur_, k); }
bool InputService::getKeyDown(Key k) const { return held(cur_, k) && !held(prev_, k); }
bool InputService::getKeyUp(Key k) const { return !held(cur_, k) && held(prev_, k); }

bool InputService::getKey(std::string_view name) const {
  auto k = key(name);
  return k && getKey(*k);
}
bool InputService::getKeyDown(std::string_view name) const {
  auto k = key(name);
  return k && getKeyDown(*k);
}
bool InputService::getKeyUp(std::string_view name) const {
  auto k = key(name);
  return k && getKeyUp(*k);
}

bool InputService::anyKey() const { return cur_.keys.any() || cur_.mouseButtons.any(); }
bool InputService::anyKeyDown() const {
  // Compared bit by bit, so pressing B while A stays held still counts. Named buttons held only by
  // the source don't.
  return (cur_.keys & ~prev_.keys).any() || (cur_.mouseButtons & ~prev_.mouseButtons).any();
}

bool InputService::getMouseButton(int button) const {
  return mouseIndex(button) && cur_.mouseButtons[static_cast<size_t>(button)];
}
bool InputService::getMouseButtonDown(int button) const {
  return mouseIndex(button) && cur_.mouseButtons[static_cast<size_t>(button)] &&
         !prev_.mouseButtons[static_cast<size_t>(button)];
}
bool InputService::getMouseButtonUp(int button) const {
  return mouseIndex(button) && !cur_.mouseButtons[static_cast<size_t>(button)] &&
         prev_.mouseButtons[static_cast<size_t>(button)];
}

float InputService::getAxis(Axis a) const { return axes_[indexOf(a)]; }
float InputService::getAxisRaw(Axis a) const { return axes_[indexOf(a)]; }
float InputService::getAxis(std::string_view name) const { return getAxisRaw(name); }
float InputService::getAxisRaw(std::string_view name) const {
  auto a = axisFromName(name);
  if (!a) {
    reportOnce("unknown axis \"" + std::string(name) + "\"");
    return 0;
  }
  return getAxisRaw(*a);
}

bool InputService::getButton(InputButton b) const { return buttonsNow_[indexOf(b)]; }
bool InputService::getButtonDown(InputButton b) const {
  size_t i = indexOf(b);
  return buttonsNow_[i] && !buttonsBefore_[i];
}
bool InputService::getButtonUp(InputButton b) const {
  size_t i = indexOf(b);
  return !buttonsNow_[i] && buttonsBefore_[i];
}
bool InputService::getButton(std::string_view name) const {
  auto b = button(name);
  return b && getButton(*b);
}
bool InputService::getButtonDown(std::string_view name) const {
  auto b = button(name);
  return b && getButtonDown(*b);
}
bool InputService::getButtonUp(std::string_view name) const {
  auto b = button(name);
  return b && getButtonUp(*b);
}

// A second call returns the existing service with its source and states untouched.
InputService& installInput(Engine& e) {
  if (InputService* s = e.service<InputService>()) return *s;
  return e.addService(std::make_unique<InputService>());
}

InputService* findInput() { return engine().service<InputService>(); }

InputService& input() {
  InputService* s = findInput();
  ENG_ASSERT(s != nullptr, "the input service is not installed (installInput)");
  return *s;
}

}  // namespace eng
