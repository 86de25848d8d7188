#pragma once
// A store for tests that notes each write, so a test can check the order of
// writes and whether a scene load had already been asked for.

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/store/save_store.h"

namespace driving_test {

// A memory store that notes each write as "key=value", marked "after load: "
// once a scene load has been asked for, so a test sees the order of writes.
class RecordingStore : public eng::SaveStore {
 public:
  explicit RecordingStore(std::vector<std::string>& out) : out_(out), inner_(eng::makeMemoryStore()) {}
  int32_t getInt(const std::string& k) const override { return inner_->getInt(k); }
  void setInt(const std::string& k, int32_t v) override {
    note(k + "=" + std::to_string(v));
    inner_->setInt(k, v);
  }
  std::string getString(const std::string& k) const override { return inner_->getString(k); }
  void setString(const std::string& k, const std::string& v) override {
    note(k + "=" + v);
    inner_->setString(k, v);
  }
  bool hasKey(const std::string& k) const override { return inner_->hasKey(k); }
  void save() override { inner_->save(); }
  void commitFrame() override { inner_->commitFrame(); }
  void discardPending() override { inner_->discardPending(); }
  void clearAll() override { inner_->clearAll(); }
  std::vector<std::string> keys() const override { return inner_->keys(); }
  eng::SaveStoreStats stats() const override { return inner_->stats(); }
  bool holdsString(const std::string& k) const override { return inner_->holdsString(k); }

 private:
  void note(const std::string& s) { out_.push_back((eng::engine().loadPending() ? "after load: " : "") + s); }
  std::vector<std::string>& out_;
  std::unique_ptr<eng::SaveStore> inner_;
};

}  // namespace driving_test
