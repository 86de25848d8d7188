#pragma once
// The weapon shop screen: a coin label kept up to date and twelve buy
// buttons, each selling uses of one weapon kind for coins. A purchase the
// balance does not cover writes nothing; a covered one adds the uses to the
// weapon's counter first, then takes the coins. No sound, no screen change.
//
// The offers are one table (`offers()`); each buy operation is a row of it.

#include <array>
#include <string>

#include "engine/engine.h"
#include "engine/ui/text.h"

class shop : public eng::ScriptComponent {
 public:
  eng::Ref<eng::Text> coins;

  struct Offer {
    const char* operation;
    int32_t price;
    const char* key;
    int32_t uses;
  };
  static const std::array<Offer, 12>& offers();

  void tick() override;

  // Buys one offer; false (and nothing written) when the balance does not
  // cover it.
  bool buy(const Offer& offer);
  // The buy button of row I of the table.
  template <size_t I>
  void buyOffer() {
    buy(offers()[I]);
  }

  static void bind(eng::ClassBinder<shop>& b);
};
