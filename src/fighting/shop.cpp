/*
 * Sells weapon uses for coins kept in the save store. One static table drives the purchases: bind
 * turns each row into a named operation, which calls buyOffer for that row and so reaches buy. A
 * purchase does not touch the label; tick rereads the balance, so the new sum appears on the next
 * tick.
 */
#include "fighting/shop.h"

#include <utility>

#include "engine/store/save_store.h"

const std::array<shop::Offer, 12>& shop::offers() {
  static const std::array<Offer, 12> table = {{
      {"rodhit", 50, "rodhit", 1},
      {"knifehit", 50, "knifehit", 1},
      {"gunhit", 50, "gunhit", 1},
      {"rodhit2", 80, "rodhit", 2},
      {"knifehit2", 80, "knifehit", 2},
      {"gunhit2", 80, "gunhit", 2},
      {"rodhit3", 100, "rodhit", 3},
      {"knifehit3", 100, "knifehit", 3},
      {"gunhit3", 100, "gunhit", 3},
      {"rodhit10", 500, "rodhit", 10},
      {"knifehit10", 500, "knifehit", 10},
      {"gunhit10", 500, "gunhit", 10},
  }};
  return table;
}

void shop::tick() {
  if (coins) coins->text = std::to_string(eng::store().getInt("coins"));
}

bool shop::buy(const Offer& offer) {
  eng::SaveStore& s = eng::store();
  if (s.getInt("coins") < offer.price) return false;
  // The counter saturates rather than wrapping after very many purchases.
  s.addInt(offer.key, offer.uses);
  // The check above keeps this from going below zero: 120 coins less an offer of 80 leave 40.
  s.setInt("coins", s.getInt("coins") - offer.price);
  return true;
}

namespace {
// The row number is a template argument, so the rows are unrolled by a fold; a run-time loop could
// not supply it.
template <size_t... I>
void bindOffers(eng::ClassBinder<shop>& b, std::index_sequence<I...>) {
  (b.op(shop::offers()[I].operation, &shop::buyOffer<I>), ...);
}
}  // namespace

void shop::bind(eng::ClassBinder<shop>& b) {
  b.field("coins", &shop::coins);
  bindOffers(b, std::make_index_sequence<std::tuple_size_v<std::decay_t<decltype(offers())>>>{});
}
