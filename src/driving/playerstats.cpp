/*
 * Fills the card's two labels from its number fields once at start, skipping an unset label; later
 * changes to the numbers are not shown.
 */
#include "driving/playerstats.h"

#include <string>

#include "driving/scene_helpers.h"

void playerstats::started() {
  driving::setText(power, std::to_string(power1));
  driving::setText(price, std::to_string(price1));
}

void playerstats::bind(eng::ClassBinder<playerstats>& b) {
  b.field("price", &playerstats::price)
      .field("power", &playerstats::power)
      .field("price1", &playerstats::price1)
      .field("power1", &playerstats::power1);
}
