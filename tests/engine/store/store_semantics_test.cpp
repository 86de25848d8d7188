// SaveStore semantics, run against both the memory store and the SQLite store.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/store/save_store.h"
#include "store_test_util.h"

namespace {

using eng::SaveStore;
using store_test::ScratchDir;

using store_test::kMax;
using store_test::kMin;

// Runs one set of expectations against two store implementations through the same SaveStore
// pointer, so both must behave alike. The fixture builds a new, empty store before each test, in
// memory or in a scratch file depending on the parameter, so no keys carry over between tests.
// Writes stay pending until commitFrame or save, and several tests read on both sides of that step
// because pending and committed values must look the same to a caller.
enum class Backend { Memory, Sqlite };

class StoreSemantics : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::Memory) {
      store_ = eng::makeMemoryStore();
    } else {
      // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a null
      // store_.
      auto r = eng::openSqliteStore(dir_.file("save.db"));
      ASSERT_TRUE(r.store) << r.error;
      store_ = std::move(r.store);
    }
  }

  // Declared before store_ because members are destroyed in reverse order: the store goes first,
  // and only then is the directory holding its file removed.
  ScratchDir dir_;
  std::unique_ptr<SaveStore> store_;
};

TEST_P(StoreSemantics, MissingKeysReadDefaults) {
  EXPECT_EQ(store_->getInt("nope"), 0);
  EXPECT_EQ(store_->getString("nope"), "");
  EXPECT_FALSE(store_->hasKey("nope"));
  EXPECT_TRUE(store_->keys().empty());
}

TEST_P(StoreSemantics, ReadingAsTheOtherTypeReadsTheDefault) {
  store_->setInt("coins", 42);
  store_->setString("name", "Ada");
  // The commit at the end of the first pass makes the second pass read the same keys as committed
  // values.
  for (bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "committed" : "pending");
    EXPECT_EQ(store_->getInt("coins"), 42);
    EXPECT_EQ(store_->getString("coins"), "");
    EXPECT_EQ(store_->getString("name"), "Ada");
    EXPECT_EQ(store_->getInt("name"), 0);
    EXPECT_TRUE(store_->hasKey("coins"));
    EXPECT_TRUE(store_->hasKey("name"));
    store_->commitFrame();
  }
}

TEST_P(StoreSemantics, WritingTheOtherTypeReplacesTheKey) {
  store_->setInt("k", 7);
  store_->commitFrame();
  // The int 7 is already committed here, so the pending string has to hide it for both getters
  // before any commit.
  store_->setString("k", "seven");
  EXPECT_EQ(store_->getInt("k"), 0);
  EXPECT_EQ(store_->getString("k"), "seven");
  store_->commitFrame();
  store_->setInt("k", 8);
  store_->commitFrame();
  EXPECT_EQ(store_->getInt("k"), 8);
  EXPECT_EQ(store_->getString("k"), "");
  EXPECT_EQ(store_->keys(), std::vector<std::string>{"k"});
}

TEST_P(StoreSemantics, ZeroAndEmptyValuesStillCreateTheKey) {
  store_->setInt("zero", 0);
  store_->setString("empty", "");
  // Only hasKey can show this, since getInt returns 0 for a stored zero and for a missing key
  // alike.
  EXPECT_TRUE(store_->hasKey("zero"));
  EXPECT_TRUE(store_->hasKey("empty"));
  store_->commitFrame();
  EXPECT_TRUE(store_->hasKey("zero"));
  EXPECT_TRUE(store_->hasKey("empty"));
}

TEST_P(StoreSemantics, KeysAreSortedAndMergeCommittedWithPending) {
  store_->setInt("b", 1);
  store_->setInt("d", 1);
  store_->commitFrame();
  store_->setInt("a", 1);
  store_->setInt("c", 1);
  // This key is now both committed and pending, and must still be listed once.
  store_->setInt("d", 2);
  EXPECT_EQ(store_->keys(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_P(StoreSemantics, DiscardPendingDropsOnlyUncommittedWrites) {
  store_->setInt("kept", 1);
  store_->setString("s", "old");
  store_->commitFrame();
  store_->setInt("kept", 2);
  store_->setString("s", "new");
  store_->setInt("lost", 3);
  store_->discardPending();
  EXPECT_EQ(store_->getInt("kept"), 1);
  EXPECT_EQ(store_->getString("s"), "old");
  EXPECT_FALSE(store_->hasKey("lost"));
  EXPECT_EQ(store_->stats().pendingKeys, 0u);
}

TEST_P(StoreSemantics, FrameWithoutChangesStartsNoTransaction) {
  store_->setInt("a", 1);
  store_->commitFrame();
  // The baseline is 1, so making or opening the store must not count as a transaction.
  const auto before = store_->stats().transactions;
  EXPECT_EQ(before, 1u);
  store_->commitFrame();                  // nothing written
  store_->setInt("a", 1);                 // writing back the committed value
  store_->commitFrame();
  // The value goes 1, 5, 1 within the frame. The net result equals the committed value, so the
  // first write alone must not force a transaction.
  store_->setInt("a", 5);                 // changed and changed back in one frame
  store_->setInt("a", 1);
  store_->commitFrame();
  store_->save();
  EXPECT_EQ(store_->stats().transactions, before);
  store_->setInt("a", 2);
  store_->commitFrame();
  EXPECT_EQ(store_->stats().transactions, before + 1);
  EXPECT_EQ(store_->stats().failedCommits, 0u);
}

TEST_P(StoreSemantics, AddIntSaturatesAtBothLimits) {
  struct Case {
    int32_t start, delta, expected;
  };
  // Sums past a limit clamp: kMax - 5 + 100 would be 95 too high and gives kMax. Opposite extremes
  // stay in range, so kMax + kMin is exactly -1 and must not clamp.
  const Case cases[] = {
      {0, 5, 5},           {10, -3, 7},          {kMax - 1, 1, kMax}, {kMax, 1, kMax},
      {kMax - 5, 100, kMax}, {kMin + 1, -1, kMin}, {kMin, -1, kMin},   {kMin + 5, -100, kMin},
      {kMax, kMin, -1},    {kMin, kMax, -1},     {kMax, kMax, kMax},  {kMin, kMin, kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " + " << c.delta);
    store_->setInt("n", c.start);
    EXPECT_EQ(store_->addInt("n", c.delta), c.expected);
    EXPECT_EQ(store_->getInt("n"), c.expected);
  }
  EXPECT_EQ(store_->addInt("fresh", -4), -4);  // missing reads 0
  store_->setString("str", "x");
  EXPECT_EQ(store_->addInt("str", 3), 3);  // a string reads 0 as an int; becomes an int
  EXPECT_EQ(store_->getString("str"), "");
}

// Keys and values that would break naive SQL or text handling.
TEST_P(StoreSemantics, AwkwardStringsRoundTrip) {
  // The explicit length 10 keeps the embedded NUL and the text after it, which a plain literal
  // would cut to three characters.
  const std::string awkward[] = {
      "",
      "'",
      "\"",
      "Robert'); DROP TABLE kv;--",
      "'; DELETE FROM kv WHERE '1'='1",
      "%_\\ ? ?1 :name @x $y",
      "line\nbreak\ttab\r",
      std::string("nul\0inside", 10),
      "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x9A\x97",  // été 日本 🚗
      std::string(10000, 'x'),
  };
  int n = 0;
  for (const std::string& s : awkward) {
    // Each string serves as its own key and also as a value under a plain key, so a failure shows
    // whether key or value handling broke.
    store_->setString(s, s);
    store_->setString("v" + std::to_string(n++), s);
  }
  store_->commitFrame();
  EXPECT_EQ(store_->stats().failedCommits, 0u);
  // Restarted so that v0, v1 and so on match the same strings as in the writing loop.
  n = 0;
  for (const std::string& s : awkward) {
    EXPECT_EQ(store_->getString(s), s);
    EXPECT_EQ(store_->getString("v" + std::to_string(n++)), s);
  }
}

TEST_P(StoreSemantics, ClearAllDeletesEveryKey) {
  store_->setInt("a", 1);
  store_->commitFrame();
  store_->setInt("b", 2);
  store_->clearAll();
  EXPECT_TRUE(store_->keys().empty());
  EXPECT_FALSE(store_->hasKey("a"));
  // A clear is not a pending change: discarding afterwards must not bring the committed key back.
  store_->discardPending();
  EXPECT_FALSE(store_->hasKey("a"));
  store_->setInt("a", 1);  // same value as before the clear: a real change now
  // Only the new write counts; the earlier pending write of b must not outlive the clear.
  EXPECT_EQ(store_->stats().pendingKeys, 1u);
}

// The lambda gives readable test name suffixes, which must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Backends, StoreSemantics, ::testing::Values(Backend::Memory, Backend::Sqlite),
                         [](const auto& info) { return info.param == Backend::Memory ? "Memory" : "Sqlite"; });

}  // namespace
