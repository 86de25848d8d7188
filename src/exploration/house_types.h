#pragma once
// The kinds of house a door can lead into; each has its own spawn point in
// the house interior. A fixed underlying type: scene data may store any
// number, and a value outside the three kinds moves nobody.

#include <cstdint>
#include <utility>
#include <vector>

enum class HouseTypesEnum : int32_t { BigHouse = 0, MedHouse = 1, SmallHouse = 2 };

inline std::vector<std::pair<const char*, HouseTypesEnum>> enumValues(HouseTypesEnum) {
  return {{"BigHouse", HouseTypesEnum::BigHouse},
          {"MedHouse", HouseTypesEnum::MedHouse},
          {"SmallHouse", HouseTypesEnum::SmallHouse}};
}
