#pragma once
// Records kept in a vector and reused by index: a freed index goes on a list
// and the next record takes it, so indices held elsewhere stay valid.

#include <cstdint>
#include <vector>

namespace eng {

// The index of a record to fill: the last one freed, else a new default one
// at the end of `items`.
template <class T>
uint32_t takeSlot(std::vector<T>& items, std::vector<uint32_t>& freed) {
  if (!freed.empty()) {
    const uint32_t slot = freed.back();
    freed.pop_back();
    return slot;
  }
  items.emplace_back();
  return static_cast<uint32_t>(items.size() - 1);
}

}  // namespace eng
