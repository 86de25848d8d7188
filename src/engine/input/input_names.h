#pragma once
// The names of everything input can be asked about: keys, named axes and
// named buttons, and the keys each named button and axis follows.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/assert.h"

namespace eng {

// clang-format off
enum class Key : uint8_t {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Return, Space, Escape, Tab, Backspace,
  LeftArrow, RightArrow, UpArrow, DownArrow,
  LeftShift, LeftControl, LeftAlt,
  Count
};
// clang-format on
inline constexpr int kKeyCount = static_cast<int>(Key::Count);
inline constexpr int kMouseButtonCount = 3;  // 0 left, 1 right, 2 middle

// "Horizontal" and "Vertical" read -1..1; the mouse axes are unbounded deltas.
enum class Axis : uint8_t { Horizontal, Vertical, MouseX, MouseY, MouseScrollWheel, Count };
inline constexpr int kAxisCount = static_cast<int>(Axis::Count);

enum class InputButton : uint8_t { Fire1, Fire2, Fire3, Jump, Submit, Cancel, Count };
inline constexpr int kInputButtonCount = static_cast<int>(InputButton::Count);

// Table indices; a value outside the enum is a programmer bug.
inline size_t indexOf(Key k) {
  ENG_ASSERT(k < Key::Count, "not a key");
  return static_cast<size_t>(k);
}
inline size_t indexOf(Axis a) {
  ENG_ASSERT(a < Axis::Count, "not an axis");
  return static_cast<size_t>(a);
}
inline size_t indexOf(InputButton b) {
  ENG_ASSERT(b < InputButton::Count, "not a button");
  return static_cast<size_t>(b);
}

// The key's name as scripts write it: "E", "Return", "LeftArrow", "0".
const char* keyName(Key k);
// Matches key names case-insensitively, and "Alpha0".."Alpha9" for digits;
// empty for anything else.
std::optional<Key> keyFromName(std::string_view name);

// "Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel".
const char* axisName(Axis a);
// Exact names only; empty for anything else.
std::optional<Axis> axisFromName(std::string_view name);

// "Fire1", "Fire2", "Fire3", "Jump", "Submit", "Cancel".
const char* buttonName(InputButton b);
// Exact names only; empty for anything else.
std::optional<InputButton> buttonFromName(std::string_view name);

// What a named button follows besides being held itself: one key and
// optionally one mouse button (-1: none). Fire1 = LeftControl or mouse 0,
// Fire2 = LeftAlt or mouse 1, Fire3 = LeftShift or mouse 2, Jump = Space,
// Submit = Return, Cancel = Escape.
struct ButtonBinding {
  Key key;
  int mouseButton;
};
ButtonBinding buttonBinding(InputButton b);

}  // namespace eng
