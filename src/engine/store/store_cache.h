#pragma once
// Private to src/engine/store: the committed/pending model shared by the
// memory store and the SQLite store. Reads look at the pending changes of the
// current frame first, then at the committed values; a commit hands the
// pending changes to `persist` and, only when that succeeds, folds them into
// the committed values.

#include <cstdint>
#include <map>
#include <string>

#include "engine/store/save_store.h"

namespace eng::store_detail {

struct Value {
  enum class Kind : uint8_t { Int = 1, String = 2 };  // also the `kind` column
  Kind kind = Kind::Int;
  int32_t i = 0;  // 0 unless kind == Int
  std::string s;  // empty unless kind == String
  bool operator==(const Value&) const = default;
};

using ValueMap = std::map<std::string, Value>;

// Sends a runtime error to the sink set by setStoreErrorSink (stderr by default).
void reportError(const std::string& message);

class CachedStore : public SaveStore {
 public:
  int32_t getInt(const std::string& key) const override;
  void setInt(const std::string& key, int32_t value) override;
  std::string getString(const std::string& key) const override;
  void setString(const std::string& key, const std::string& value) override;
  bool hasKey(const std::string& key) const override;
  bool holdsString(const std::string& key) const override;
  void save() override { commitPending(true); }
  void commitFrame() override { commitPending(false); }
  void discardPending() override;
  void clearAll() override;
  std::vector<std::string> keys() const override;
  SaveStoreStats stats() const override;

 protected:
  explicit CachedStore(std::string name) : name_(std::move(name)) {}

  // Makes `changes` durable in one transaction, deleting every stored key
  // first when `clearFirst`. Returns "" on success, else the reason of the
  // failure (nothing of it may then have been applied).
  virtual std::string persist(const ValueMap& changes, bool clearFirst) = 0;

  ValueMap committed_;  // what is durable (derived classes load it at open)

 private:
  const Value* find(const std::string& key) const;
  void write(const std::string& key, Value value);
  // An explicit save reports its failure even inside a run of failed
  // frame commits.
  void commitPending(bool explicitSave);

  std::string name_;           // names the store in error messages
  ValueMap pending_;           // changes not yet committed
  bool clearPending_ = false;  // a clearAll whose commit has not succeeded yet
  SaveStoreStats stats_;
  uint64_t failStreak_ = 0;  // consecutive failed commits
  std::string lastFailure_;
};

}  // namespace eng::store_detail
