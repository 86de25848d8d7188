#pragma once
// A showroom model's stat card: writes the model's price and power into its
// two labels at start, as plain decimal numbers.

#include <cstdint>

#include "engine/engine.h"
#include "engine/ui/text.h"

class playerstats : public eng::ScriptComponent {
 public:
  eng::Ref<eng::Text> price;
  eng::Ref<eng::Text> power;
  int32_t price1 = 0;
  int32_t power1 = 0;

  void started() override;

  static void bind(eng::ClassBinder<playerstats>& b);
};
