// The in-memory store: the same committed/pending model as the SQLite store,
// so the scenario runner can "crash" it (discardPending) and lose exactly the
// uncommitted writes. Nothing outlives the object.

#include "engine/store/store_cache.h"

namespace eng {

namespace {

class MemoryStore final : public store_detail::CachedStore {
 public:
  MemoryStore() : CachedStore("(memory)") {}

 protected:
  std::string persist(const store_detail::ValueMap&, bool) override { return {}; }
};

}  // namespace

std::unique_ptr<SaveStore> makeMemoryStore() { return std::make_unique<MemoryStore>(); }

}  // namespace eng
