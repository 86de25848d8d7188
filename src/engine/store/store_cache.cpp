/*
 * Keeps a save store's values in memory as two layers: what has been stored and the changes made
 * since. Reads look in the changes first, writes touch only the changes, and a commit hands them
 * to persist() as one batch. They merge into the stored layer only when persist() returns an empty
 * string. After a failure the changes and the clear flag stay, so the next commit tries the same
 * work again.
 */
#include "engine/store/store_cache.h"

#include <utility>

namespace eng::store_detail {

namespace {
// A commit that keeps failing (disk full, file locked) is retried every frame;
// past the first failure only every this many are reported.
constexpr uint64_t kReportEveryNthFailure = 300;
}  // namespace

const Value* CachedStore::find(const std::string& key) const {
  if (auto it = pending_.find(key); it != pending_.end()) return &it->second;
  if (auto it = committed_.find(key); it != committed_.end()) return &it->second;
  return nullptr;
}

int32_t CachedStore::getInt(const std::string& key) const {
  const Value* v = find(key);
  // A missing key and a key holding a string both read as 0; hasKey() and holdsString() tell them
  // apart.
  return v && v->kind == Value::Kind::Int ? v->i : 0;
}

std::string CachedStore::getString(const std::string& key) const {
  const Value* v = find(key);
  return v && v->kind == Value::Kind::String ? v->s : std::string();
}

bool CachedStore::hasKey(const std::string& key) const { return find(key) != nullptr; }

bool CachedStore::holdsString(const std::string& key) const {
  const Value* v = find(key);
  return v && v->kind == Value::Kind::String;
}

void CachedStore::setInt(const std::string& key, int32_t value) { write(key, Value{Value::Kind::Int, value, {}}); }

void CachedStore::setString(const std::string& key, const std::string& value) {
  write(key, Value{Value::Kind::String, 0, value});
}

void CachedStore::write(const std::string& key, Value value) {
  // Writing back what is committed is no change: the frame stays clean.
  if (auto it = committed_.find(key); it != committed_.end() && it->second == value) {
    // With 5 committed, setting 7 and then 5 must drop the pending 7, or find() would go on
    // returning it.
    pending_.erase(key);
    return;
  }
  pending_.insert_or_assign(key, std::move(value));
}

// Reads fall back to the committed values; a clear still waiting to be committed is not cancelled.
void CachedStore::discardPending() { pending_.clear(); }

void CachedStore::clearAll() {
  pending_.clear();
  committed_.clear();
  // Stays set until a commit succeeds, so if this one fails, a later commit still clears before it
  // writes newer keys.
  clearPending_ = true;
  commitPending(true);
}

std::vector<std::string> CachedStore::keys() const {
  std::vector<std::string> out;
  out.reserve(committed_.size() + pending_.size());
  auto c = committed_.begin();
  auto p = pending_.begin();
  while (c != committed_.end() || p != pending_.end()) {
    // This merge relies on both maps iterating in ascending key order.
    if (p == pending_.end() || (c != committed_.end() && c->first < p->first)) {
      out.push_back((c++)->first);
    } else {
      // A key in both maps is listed once: committed {a, c} with pending {b, c} gives a, b, c.
      if (c != committed_.end() && c->first == p->first) ++c;
      out.push_back((p++)->first);
    }
  }
  return out;
}

SaveStoreStats CachedStore::stats() const {
  SaveStoreStats s = stats_;
  s.pendingKeys = pending_.size();
  s.lastFailure = lastFailure_;
  return s;
}

void CachedStore::commitPending(bool explicitSave) {
  if (pending_.empty() && !clearPending_) return;  // nothing changed: no transaction
  ++stats_.transactions;
  std::string failure = persist(pending_, clearPending_);
  if (!failure.empty()) {
    ++stats_.failedCommits;
    ++failStreak_;
    // While the same error repeats, non-explicit attempts 1, 300 and 600 are reported; a changed
    // message is reported at once.
    if (explicitSave || failStreak_ == 1 || failure != lastFailure_ || failStreak_ % kReportEveryNthFailure == 0) {
      reportError("save store " + name_ + ": commit failed (" + failure + "); " + std::to_string(pending_.size()) +
                  " changed key(s) kept for the next commit (failed attempts in a row: " + std::to_string(failStreak_) +
                  ")");
    }
    lastFailure_ = std::move(failure);
    return;
  }
  if (failStreak_ > 0) {
    reportError("save store " + name_ + ": commit succeeded again after " + std::to_string(failStreak_) +
                " failed attempt(s); nothing was lost");
    failStreak_ = 0;
    lastFailure_.clear();
  }
  clearPending_ = false;
  for (auto& [key, value] : pending_) committed_.insert_or_assign(key, std::move(value));
  pending_.clear();
}

}  // namespace eng::store_detail
