/*
 * Checks what each buy operation costs, which counter it raises and by how much, and that a
 * purchase the coins do not cover leaves the store alone. The operations are called by name
 * through the class information, and the recorded writes show both values and order.
 */
#include "fighting/shop.h"

#include "fighting/front_fixture.h"

namespace fighting_test {
namespace {

class ShopTest : public FrontTest {
 protected:
  // Calls a buy operation by its button's name, as a binding would.
  void press(shop& s, const std::string& op) {
    // A failed ASSERT leaves only this helper, not the test that called it.
    const eng::OperationInfo* info = s.classInfo().operation(op, 0);
    ASSERT_NE(info, nullptr) << op;
    std::string err;
    ASSERT_TRUE(eng::invoke(*info, &s, {}, nullptr, err)) << err;
  }
};

TEST_F(ShopTest, EveryButtonSellsItsUsesAtItsPriceAndARefusalWritesNothing) {
  struct Row {
    const char* op;
    int32_t price;
    const char* key;
    int32_t uses;
  };
  const std::vector<Row> table = {
      {"rodhit", 50, "rodhit", 1},     {"knifehit", 50, "knifehit", 1},     {"gunhit", 50, "gunhit", 1},
      {"rodhit2", 80, "rodhit", 2},    {"knifehit2", 80, "knifehit", 2},    {"gunhit2", 80, "gunhit", 2},
      {"rodhit3", 100, "rodhit", 3},   {"knifehit3", 100, "knifehit", 3},   {"gunhit3", 100, "gunhit", 3},
      {"rodhit10", 500, "rodhit", 10}, {"knifehit10", 500, "knifehit", 10}, {"gunhit10", 500, "gunhit", 10},
  };
  recordWrites();
  shop& s = make<shop>("Shop");
  for (const Row& r : table) {
    SCOPED_TRACE(r.op);
    e.store().clearAll();
    // Starting from 7 shows that uses are added: rodhit3 must give 10, where overwriting would
    // give 3.
    e.store().setInt(r.key, 7);
    // One coin short is the closest refusal; the five spare coins further down must remain after
    // the sale.
    e.store().setInt("coins", r.price - 1);
    writes.clear();
    press(s, r.op);
    EXPECT_TRUE(writes.empty());

    e.store().setInt("coins", r.price + 5);
    writes.clear();
    press(s, r.op);
    // The counter first, then the coins.
    EXPECT_EQ(writes, (std::vector<std::string>{std::string(r.key) + "=" + std::to_string(7 + r.uses), "coins=5"}));
  }
  // An offer added to the shop without a row in the table fails here.
  EXPECT_EQ(shop::offers().size(), table.size());
}

TEST_F(ShopTest, TheCoinLabelFollowsOnTheNextFrameAndACounterSaturates) {
  shop& s = make<shop>("Shop");
  eng::Text& label = make<eng::Text>("Coins", &s.object());
  s.coins = label;
  e.store().setInt("coins", 500);
  // Ten more uses would pass the limit by 7, so the counter stops at INT32_MAX while the full
  // price is still taken.
  e.store().setInt("knifehit", INT32_MAX - 3);
  press(s, "knifehit10");
  EXPECT_EQ(e.store().getInt("coins"), 0);
  EXPECT_EQ(e.store().getInt("knifehit"), INT32_MAX);
  EXPECT_EQ(label.text, "");
  e.frame();
  EXPECT_EQ(label.text, "0");
  press(s, "gunhit");  // nothing left to pay with
  EXPECT_EQ(e.store().getInt("gunhit"), 0);
}

}  // namespace
}  // namespace fighting_test
