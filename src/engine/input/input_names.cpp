/*
 * Translates between the input enums and the names scripts use, and gives each named button its
 * default key and mouse button. Each name table is in enum order, so an enum value is its index
 * and a match's index is cast back to the enum. Lookups scan the table from the start and return
 * empty when nothing matches.
 */
#include "engine/input/input_names.h"

#include <array>

namespace eng {

namespace {

// clang-format off
constexpr std::array<const char*, kKeyCount> kKeyNames = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Return", "Space", "Escape", "Tab", "Backspace",
    "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
    "LeftShift", "LeftControl", "LeftAlt"};
// clang-format on

constexpr std::array<const char*, kAxisCount> kAxisNames = {"Horizontal", "Vertical", "Mouse X", "Mouse Y",
                                                            "Mouse ScrollWheel"};

// A new button needs its name at the same position as in the enum. The array is sized by the enum,
// so a forgotten name would leave a null pointer for `buttonFromName` to compare with.
constexpr std::array<const char*, kInputButtonCount> kButtonNames = {"Fire1", "Fire2",  "Fire3",
                                                                     "Jump",  "Submit", "Cancel"};

// Folds only ASCII letters, so the result doesn't depend on the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

const char* keyName(Key k) {
  auto i = static_cast<size_t>(k);
  return i < kKeyNames.size() ? kKeyNames[i] : "?";
}

// "leftarrow" matches the table directly. "alpha7" doesn't, so it falls to the long form, where
// '7' - '0' adds 7 to `Key::Alpha0`; the length test comes first so that `name[5]` exists.
std::optional<Key> keyFromName(std::string_view name) {
  for (size_t i = 0; i < kKeyNames.size(); ++i)
    if (equalsNoCase(name, kKeyNames[i])) return static_cast<Key>(i);
  // The long form of the digit keys.
  if (name.size() == 6 && equalsNoCase(name.substr(0, 5), "alpha") && name[5] >= '0' && name[5] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + (name[5] - '0'));
  return std::nullopt;
}

const char* axisName(Axis a) {
  auto i = static_cast<size_t>(a);
  return i < kAxisNames.size() ? kAxisNames[i] : "?";
}

std::optional<Axis> axisFromName(std::string_view name) {
  for (size_t i = 0; i < kAxisNames.size(); ++i)
    if (name == kAxisNames[i]) return static_cast<Axis>(i);
  return std::nullopt;
}

const char* buttonName(InputButton b) {
  auto i = static_cast<size_t>(b);
  return i < kButtonNames.size() ? kButtonNames[i] : "?";
}

std::optional<InputButton> buttonFromName(std::string_view name) {
  for (size_t i = 0; i < kButtonNames.size(); ++i)
    if (name == kButtonNames[i]) return static_cast<InputButton>(i);
  return std::nullopt;
}

ButtonBinding buttonBinding(InputButton b) {
  switch (b) {
    case InputButton::Fire1:
      return {Key::LeftControl, 0};
    case InputButton::Fire2:
      return {Key::LeftAlt, 1};
    case InputButton::Fire3:
      return {Key::LeftShift, 2};
    case InputButton::Jump:
      return {Key::Space, -1};
    case InputButton::Submit:
      return {Key::Return, -1};
    case InputButton::Cancel:
      return {Key::Escape, -1};
    case InputButton::Count:
      break;
  }
  // `Key::Count` is no valid key index: `indexOf` asserts on it, so test for it before looking the
  // key up.
  return {Key::Count, -1};
}

}  // namespace eng
